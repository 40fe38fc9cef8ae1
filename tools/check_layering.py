#!/usr/bin/env python3
"""Checks that the libraries include only what they link: a header belongs to the library whose
folder holds it, and a file of one library may include the headers of its own library and of the
libraries it links (directly, or through their public links). A reader's headers are then private
to it, since only the program links the readers. Core includes no header of the folders that hold
readers, whatever it links: the readers stand on core, and core learns of them only through the
rows they register. The state of the output line (LineState, LineEnvelope, LineEndCode), the
nesting mode and the level headings count from (TocLevelOffset) are core's: every other folder
changes them only through core's actions and scopes, never by assigning them. The WordPerfect
readers alone still may where no action fits, since their codes set that state one by one; a new
folder is held to the rule from its first line. Every header and footer goes through
core's HeaderFooterText: no reader opens or ends one by hand. A file named for a document format
lives in the folder of the reader that converts it: what two families of readers share is named
for what it is, not for one of them. Messages reach the message stream only through core's
message writers (PutMessage, PutMessageV, PutMessageText), which hold every kind to its limit: no
file writes to MessageOut or MessageStream by itself.

    tools/check_layering.py [ROOT]   prints every include that crosses a missing link or reaches
                                     from core into a reader's folder, every assignment of the line
                                     state where it is core's alone, every header or footer a
                                     reader opens or ends by hand, every file named for a document
                                     format outside its reader's folder, and every write to the
                                     message stream past the message writers; exit 1 if any.
                                     ROOT is the source tree (default: the one this script is in)
"""
import pathlib
import re
import sys

SKIPPED = {"tests", "fuzz", "bench", "build", "tools", "po", "tex"}
TARGET = re.compile(r"add_(?:library|executable)\(\s*(\w+)")
LINKS = re.compile(r"target_link_libraries\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CORE = "core"
READER_FOLDERS = ("readers", "pictures", "equations")  # where the readers and their checks live
# The folders that may assign the line state: core, whose it is, and the WordPerfect readers. An
# assignment to it (not a comparison) anywhere else is refused.
LINE_STATE_OWNERS = (("core",), ("readers", "wordperfect"))
LINE_STATE_ASSIGNMENT = re.compile(r"\b(LineState|LineEnvelope|LineEndCode|NestingMode|TocLevelOffset)\s*[|&+-]?=(?!=)")
# A call of the handlers that open and end a header or footer, which HeaderFooterText makes.
HEADER_BY_HAND = re.compile(r"(?<![\w.>:])(HeaderFooter|HeaderFooterEnded)\s*\(")
# A write of the C library to the message stream, which only the message writers make.
RAW_MESSAGE_WRITE = re.compile(r"std::(?:v?fprintf|fputs|fputc|putc|fwrite)\((?:[^;/]|/(?!/))*?\b(MessageOut|MessageStream)\b")
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
MESSAGE_WRITER = pathlib.Path("core/MessageLimit.cpp")
# The document formats by the words that open a file's name, each with its reader's folder. Picture
# formats are no document readers' (pictures/, images/): WPG's "Wpg" is not WordPerfect's "Wp".
FORMAT_FOLDERS = [
    (re.compile(r"Wp(?![a-z])"), pathlib.Path("readers/wordperfect")),
    (re.compile(r"(Rtf|Html|DocBook|AbiWord|Accent|T602)(?![a-z])"), pathlib.Path("readers/markup")),
    (re.compile(r"(Word|Ole)(?![a-z])"), pathlib.Path("readers/office")),
    (re.compile(r"(Mtef|MathType)(?![a-z])"), pathlib.Path("equations")),
]
# Names that open like a format's and name something else.
NOT_FORMATS = {"WordIndex"}  # the index of a keyword table's words (RTF's control words), not Word's


def targets(root):
    """Folder (relative to the root) -> target name, and target -> (public links, private links)."""
    folders, links = {}, {}
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        folder = cmake.parent.relative_to(root)
        if folder.parts and folder.parts[0] in SKIPPED:
            continue
        text = cmake.read_text()
        names = TARGET.findall(text)
        if names:
            folders[folder] = names[0]
        for name, body in LINKS.findall(text):
            public, private, mode = set(), set(), "PUBLIC"
            for word in body.split():
                if word in ("PUBLIC", "PRIVATE", "INTERFACE"):
                    mode = word
                else:
                    (private if mode == "PRIVATE" else public).add(word)
            links[name] = (public, private)
    return folders, links


def owner(path, folders):
    """The target of the nearest folder above path that defines one."""
    for parent in path.parents:
        if parent in folders:
            return folders[parent]
    return None


def allowed(target, links):
    """The target itself, what it links, and everything those link publicly."""
    public, private = links.get(target, (set(), set()))
    seen, todo = {target}, list(public | private)
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        todo.extend(links.get(name, (set(), set()))[0])
    return seen


def lines_matching(relative, text, pattern, what):
    """One problem for each line whose code (comments aside) the pattern finds, named by what."""
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        found = pattern.search(line.split("//")[0])
        if found:
            problems.append(f"{relative}:{number}: {what.format(found.group(1))}")
    return problems


def line_state_assignments(relative, text):
    """Where a file outside the line state's owners assigns it."""
    if any(relative.parts[: len(folder)] == folder for folder in LINE_STATE_OWNERS):
        return []
    return lines_matching(relative, text, LINE_STATE_ASSIGNMENT, "assigns {}, which only core's actions change")


def headers_by_hand(relative, text):
    """Where a reader's file opens or ends a header or footer without HeaderFooterText."""
    if relative.parts[0] not in READER_FOLDERS:
        return []
    return lines_matching(relative, text, HEADER_BY_HAND, "calls {}, which only HeaderFooterText does")


def raw_message_writes(relative, text):
    """Where a file writes to the message stream without the message writers."""
    if relative == MESSAGE_WRITER:
        return []
    # Texts emptied first: a message may hold ";" or "//".
    code = "\n".join(STRING.sub('""', line).split("//")[0] for line in text.splitlines())
    return [
        f"{relative}:{code.count(chr(10), 0, found.start()) + 1}: writes to {found.group(1)} past the message writers"
        for found in RAW_MESSAGE_WRITE.finditer(code)
    ]


def misplaced_format(relative):
    """The reader's folder of the format the file is named for, when the file lies outside it."""
    if relative.stem in NOT_FORMATS:
        return None
    for pattern, folder in FORMAT_FOLDERS:
        if pattern.match(relative.stem) and folder not in relative.parents:
            return folder
    return None


def main():
    root = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    folders, links = targets(root)
    problems = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        relative = source.relative_to(root)
        if relative.parts[0] in SKIPPED:
            continue
        folder = misplaced_format(relative)
        if folder is not None:
            problems.append(f"{relative}: named for a document format, outside its reader's folder {folder}")
        including = owner(relative, folders)
        if including is None:
            continue
        permitted = allowed(including, links)
        text = source.read_text(errors="replace")
        problems.extend(line_state_assignments(relative, text))
        problems.extend(headers_by_hand(relative, text))
        problems.extend(raw_message_writes(relative, text))
        for header in INCLUDE.findall(text):
            included = owner(pathlib.Path(header), folders)
            if relative.parts[0] == CORE and pathlib.Path(header).parts[0] in READER_FOLDERS:
                problems.append(f"{relative}: includes {header}, a reader's header, into core")
            elif included is not None and included not in permitted:
                problems.append(f"{relative}: includes {header} of {included}, which {including} does not link")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
