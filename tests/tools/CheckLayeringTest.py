#!/usr/bin/env python3
"""tools/check_layering.py on small trees of its own: which includes it lets through and which it
refuses, core reaching into a reader's folder above all, even when the link is there; and where a
reader may assign the line state that core keeps, and where a file named for a document format may
lie."""
import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(__file__).resolve().parent.parent.parent / "tools" / "check_layering.py"

# Each library: its folder, its CMake text.
LIBRARIES = {
    "utils": "add_library(utils STATIC Bytes.cpp)\n",
    "core": "add_library(core STATIC Detection.cpp)\ntarget_link_libraries(core PUBLIC utils {extra})\n",
    "readers/markup": "add_library(markup STATIC Checks.cpp)\ntarget_link_libraries(markup PUBLIC core utils)\n",
    "pictures": "add_library(pictures STATIC Checks.cpp)\ntarget_link_libraries(pictures PUBLIC core utils)\n",
    "images": "add_library(images STATIC Loader.cpp)\n",
    "readers/wordperfect": "add_library(wordperfect STATIC Codes.cpp)\ntarget_link_libraries(wordperfect PUBLIC core)\n",
    "equations": "add_library(equations STATIC Place.cpp)\ntarget_link_libraries(equations PUBLIC core)\n",
    "readers/minidoc": "add_library(minidoc STATIC Para.cpp)\ntarget_link_libraries(minidoc PUBLIC core)\n",
}

# name, core's extra links, file -> the header it includes, whether the tree passes, the line that says why
CASES = [
    ("a reader includes core", "", {"readers/markup/Checks.cpp": "core/FormatDetection.h"}, True, ""),
    ("core includes what it links", "", {"core/Detection.cpp": "utils/ByteView.h"}, True, ""),
    ("core includes a library it does not link", "", {"core/Detection.cpp": "images/Raster.h"}, False,
     "core/Detection.cpp: includes images/Raster.h of images, which core does not link"),
    ("core includes a reader it links", "markup", {"core/Detection.cpp": "readers/markup/MarkupChecks.h"}, False,
     "core/Detection.cpp: includes readers/markup/MarkupChecks.h, a reader's header, into core"),
    ("core includes a picture reader it links", "pictures", {"core/Detection.cpp": "pictures/PictureChecks.h"}, False,
     "core/Detection.cpp: includes pictures/PictureChecks.h, a reader's header, into core"),
    ("a file named for a format in its reader's folder", "", {"readers/markup/RtfChecks.cpp": "core/FormatDetection.h"},
     True, ""),
    ("a file named for a format outside its reader's folder", "", {"core/WpUnits.h": "utils/Bytes.h"}, False,
     "core/WpUnits.h: named for a document format, outside its reader's folder readers/wordperfect"),
    ("a shared file named for one of its families", "", {"pictures/HtmlEntities.h": "core/FormatDetection.h"}, False,
     "pictures/HtmlEntities.h: named for a document format, outside its reader's folder readers/markup"),
    ("picture formats and words that open like a format's", "",
     {"pictures/WpgChecks.cpp": "core/FormatDetection.h", "images/WpgPalette.h": "images/Palette.h",
      "utils/WordIndex.h": "utils/Bytes.h"}, True, ""),
]

# name, file -> its text, whether the tree passes, the line that says why
LINE_STATE_CASES = [
    ("a markup reader assigns the line state", {"readers/markup/Cell.cpp": "  LineState = LineStatus::InTableRow;\n"},
     False, "readers/markup/Cell.cpp:1: assigns LineState, which only core's actions change"),
    ("an equation assigns the envelope through the reader", {"equations/Place.cpp": "\n  reader.LineEnvelope=Envelope::Plain;\n"},
     False, "equations/Place.cpp:2: assigns LineEnvelope, which only core's actions change"),
    ("a markup reader sets the mode for a scan", {"readers/markup/Scan.cpp": "NestingMode = Nesting::Scan;"},
     False, "readers/markup/Scan.cpp:1: assigns NestingMode, which only core's actions change"),
    ("a markup reader compares the line state", {"readers/markup/Cell.cpp": "if (LineState == LineStatus::HasText ||\n"
     "    LineEnvelope != Envelope::Plain || LineEndCode <= 'h') x = 1;  // LineState = HasText\n"}, True, ""),
    ("a WordPerfect reader assigns the line state", {"readers/wordperfect/Codes.cpp": "r.LineEndCode = 's';\n"},
     True, ""),
    ("core assigns the line state", {"core/Detection.cpp": "reader.LineState = LineStatus::Empty;\n"}, True, ""),
    ("a reader in a folder of its own assigns the line state",
     {"readers/minidoc/Para.cpp": "LineEndCode = 'h';\n"},
     False, "readers/minidoc/Para.cpp:1: assigns LineEndCode, which only core's actions change"),
    ("a reader in a folder of its own sets where headings count from",
     {"readers/minidoc/Head.cpp": "  TocLevelOffset = 1;\n"},
     False, "readers/minidoc/Head.cpp:1: assigns TocLevelOffset, which only core's actions change"),
]


def run(extra, includes, texts=None):
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        for folder, cmake in LIBRARIES.items():
            (root / folder).mkdir(parents=True)
            (root / folder / "CMakeLists.txt").write_text(cmake.format(extra=extra))
        for source, header in includes.items():
            (root / source).write_text(f'#include "{header}"\n')
        for source, text in (texts or {}).items():
            (root / source).write_text(text)
        return subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)


def main():
    failures = []
    for name, extra, includes, passes, line in CASES:
        result = run(extra, includes)
        if (result.returncode == 0) != passes or line not in result.stdout:
            failures.append(f"{name}: exit {result.returncode}, output {result.stdout!r}")
    for name, texts, passes, line in LINE_STATE_CASES:
        result = run("", {}, texts)
        if (result.returncode == 0) != passes or line not in result.stdout:
            failures.append(f"{name}: exit {result.returncode}, output {result.stdout!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
