#!/usr/bin/env python3
"""Generates charsets/latex/LatinFormTables.h and charsets/latex/LatinFormTables.cpp, the regular
parts of the LaTeX forms of the Latin letters and symbols, from the data files charsets/data/latin-*.txt:
the raw bytes of the output code pages, the accents and letters, the phonetic symbols, box drawing
and the dingbats. The rules that choose between the forms are in charsets/latex/*Forms.cpp.

    tools/gen_latin_form_tables.py          rewrite the two files
    tools/gen_latin_form_tables.py --check  exit 1 when the committed files differ from what the data gives
"""
import pathlib
import re
import sys

from generated_files import write_or_check
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "charsets" / "data"
OUT_H = ROOT / "charsets" / "latex" / "LatinFormTables.h"
OUT_CPP = ROOT / "charsets" / "latex" / "LatinFormTables.cpp"

FIRST_LETTER, LAST_LETTER = 0x7F, 0xFE
FIRST_PHONETIC, LAST_PHONETIC = 0x111, 0x167
FIRST_BOX, LAST_BOX = 0x168, 0x1BA
FIRST_DINGBAT, LAST_DINGBAT = 0x1F3, 0x2BE
LAST_BYTE_CODE = 0x1F2

# The accent command, the combining character that Unicode composes the letter with.
ACCENTS = {
    "acute": ("'", 0x301), "grave": ("`", 0x300), "circumflex": ("^", 0x302),
    "diaeresis": ('"', 0x308), "tilde": ("~", 0x303), "cedilla": ("c", 0x327),
    "caron": ("v", 0x30C), "macron": ("=", 0x304), "ogonek": ("k", 0x328), "ring": ("r", 0x30A),
}
TOKEN = re.compile(r'"([^"]*)"(?=\s|$)|(\S+)')


def fail(message):
    sys.exit(f"gen_latin_form_tables: {message}")


def lines(name):
    """The fields of each line of a data file, comments and empty lines dropped. A field is a word,
    or a text in double quotes, which may hold spaces."""
    for number, line in enumerate((DATA / name).read_text(encoding="utf-8").splitlines(), 1):
        if line.strip() and not line.startswith("#"):
            yield f"{name}:{number}", [word or quoted for quoted, word in TOKEN.findall(line)]


def code_range(text, where):
    first, _, last = text.partition("-")
    try:
        first, last = int(first, 16), int(last or first, 16)
    except ValueError:
        fail(f"{where}: '{text}' is not a code or a range of codes")
    if last < first:
        fail(f"{where}: empty range {text}")
    return range(first, last + 1)


def internal_to_unicode():
    table = {}
    for line in (DATA / "internalTOunicode.txt").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#") or line.startswith("count"):
            continue
        for item in line.split():
            codes, value = item.split("=")
            for offset, code in enumerate(code_range(codes, "internalTOunicode.txt")):
                table[code] = int(value, 16) + offset
    return table


def c_text(text):
    """A C string literal of the text; bytes above 0x7F as escapes that no hex digit can extend."""
    if text is None:
        return "nullptr"
    out = ""
    for ch in text:
        if ch in '\\"':
            out += "\\" + ch
        elif ord(ch) > 0x7E:
            out += f'\\x{ord(ch):02X}""'
        else:
            out += ch
    return '"' + out.removesuffix('""') + '"'


def c_bool(value):
    return "true" if value else "false"


def code_page_bytes():
    pages, masks, own = [], [0] * (LAST_BYTE_CODE + 1), []
    for where, fields in lines("latin-codepage-bytes.txt"):
        page = int(fields[0].rstrip(":"))
        bit = 1 << len(pages)
        pages.append(page)
        for item in fields[1:]:
            codes, _, byte = item.partition("=")
            for code in code_range(codes, where):
                if code > LAST_BYTE_CODE:
                    fail(f"{where}: {code:X} is above {LAST_BYTE_CODE:X}")
                if masks[code] & bit:
                    fail(f"{where}: {code:X} twice")
                masks[code] |= bit
                if byte:
                    own.append((page, code, chr(int(byte, 16))))
    if len(pages) > 8:
        fail("more than 8 code pages")
    return pages, masks, own


def accent_forms(accent, letter):
    """The text, and the tabbing form of acute, grave and macron."""
    command, _ = ACCENTS[accent]
    base = "\\i" if letter == "i" and accent != "ogonek" else letter
    if accent == "ring" and base:
        return f"\\r{{{base}}}", None, f"\\accent23{base}"
    if accent == "ring":
        return "\\r{}", None, "\\accent23{}"
    text = f"\\{command}{{{base}}}"
    if accent not in ("acute", "grave", "macron"):
        return text, None, None
    if base == "\\i" and accent != "macron":
        tabbing = f"\\a{command}\\i{{}}"
    elif accent == "macron" or base in ("", "A", "a"):
        tabbing = f"\\a{command}{{{base}}}"
    else:
        tabbing = f"\\a{command}{base}"
    return text, tabbing, None


def letters(unicode):
    forms = {}
    for where, fields in lines("latin-letters.txt"):
        code = int(fields[0], 16)
        if not FIRST_LETTER <= code <= LAST_LETTER or code in forms:
            fail(f"{where}: code {code:X} outside {FIRST_LETTER:X}-{LAST_LETTER:X} or twice")
        kind, rest = fields[1], fields[2:]
        if kind == "rule":
            forms[code] = ("LetterOwnRule", None, None, None)
        elif kind == "T1":
            forms[code] = ("LetterFontencT1", rest[0], None, None)
        elif kind in ACCENTS:
            letter = rest[0] if rest else ""
            text, tabbing, latex209 = accent_forms(kind, letter)
            if letter and code in unicode:
                expected = unicodedata.normalize("NFC", letter + chr(ACCENTS[kind][1]))
                if chr(unicode[code]) != expected:
                    fail(f"{where}: {kind} {letter} is not U+{unicode[code]:04X}")
            if kind == "ogonek":
                forms[code] = ("LetterFontencT1", text, None, None)
            elif latex209:
                forms[code] = ("LetterRing", text, None, latex209)
            elif tabbing:
                forms[code] = ("LetterTabbing", text, tabbing, None)
            else:
                forms[code] = ("LetterPlain", text, None, None)
        elif len(fields) == 2:
            forms[code] = ("LetterPlain", kind, None, None)
        else:
            fail(f"{where}: unknown form {fields[1:]}")
    missing = [f"{c:X}" for c in range(FIRST_LETTER, LAST_LETTER + 1) if c not in forms]
    if missing:
        fail(f"latin-letters.txt: no form for {' '.join(missing)}")
    return [forms[c] for c in range(FIRST_LETTER, LAST_LETTER + 1)]


def code_table(name, first, last, read):
    """A table of first..last from a data file of "code ..." lines, each read by read(fields)."""
    table = {}
    for where, fields in lines(name):
        code = int(fields[0], 16)
        if not first <= code <= last or code in table:
            fail(f"{where}: code {code:X} outside {first:X}-{last:X} or twice")
        table[code] = read(fields[1:], where)
    missing = [f"{c:X}" for c in range(first, last + 1) if c not in table]
    if missing:
        fail(f"{name}: no form for {' '.join(missing)}")
    return [table[c] for c in range(first, last + 1)]


def phonetic_form(fields, where):
    if len(fields) not in (1, 2):
        fail(f"{where}: a tipa form and at most one other")
    return (fields[0], fields[1] if len(fields) == 2 else None)


def box_form(fields, where):
    if len(fields) != 1:
        fail(f"{where}: one form")
    if re.fullmatch(r"[012]{4}", fields[0]):
        return f"\\GrBox({fields[0]})"
    if not fields[0].startswith("\\"):
        fail(f"{where}: neither four arms nor a text")
    return fields[0]


def dingbats():
    table = {c: [None, False, None, False] for c in range(FIRST_DINGBAT, LAST_DINGBAT + 1)}

    def at(code, where):
        if code not in table:
            fail(f"{where}: code {code:X} outside {FIRST_DINGBAT:X}-{LAST_DINGBAT:X}")
        return table[code]

    for where, fields in lines("latin-dingbats.txt"):
        kind = fields[0]
        if kind in ("ding", "mirror"):
            for item in fields[1:]:
                codes, number = item.split("=")
                for offset, code in enumerate(code_range(codes, where)):
                    entry = at(code, where)
                    if entry[0]:
                        fail(f"{where}: {code:X} twice")
                    ding = f"\\ding{{{int(number) + offset}}}"
                    entry[0] = ding if kind == "ding" else f"\\reflectbox{{{ding}}}"
                    entry[1] = kind == "mirror"
        elif kind in ("otherwise", "otherwise-wasy"):
            for count, code in enumerate(code_range(fields[1], where), 1):
                entry = at(code, where)
                if entry[2]:
                    fail(f"{where}: {code:X} twice")
                entry[2] = fields[2].replace("#", str(count))
                entry[3] = kind == "otherwise-wasy"
        else:
            fail(f"{where}: unknown line '{kind}'")
    return [table[c] for c in range(FIRST_DINGBAT, LAST_DINGBAT + 1)]


def generate():
    pages, masks, own = code_page_bytes()
    letter_forms = letters(internal_to_unicode())
    phonetic = code_table("latin-phonetic.txt", FIRST_PHONETIC, LAST_PHONETIC, phonetic_form)
    boxes = code_table("latin-boxdrawing.txt", FIRST_BOX, LAST_BOX, box_form)
    dings = dingbats()

    notice = "// Generated by tools/gen_latin_form_tables.py from charsets/data/latin-*.txt. Do not edit.\n"
    header = f"""{notice}
#pragma once
// The regular parts of the LaTeX forms of the Latin letters and symbols (0x7F-0x2BE); the rules
// that choose among them are in LatinForms.cpp, LatinLetters.cpp and SymbolForms.cpp.
#include "utils/typedfs.h"

// The output code pages whose bytes some Latin letters and signs are written as; bit n of
// LatinBytePages[code] is set when LatinByteCodePages[n] has the code's byte.
constexpr int LatinByteCodePageCount = {len(pages)};
extern const u16 LatinByteCodePages[LatinByteCodePageCount];
constexpr u16 LatinByteLastCode = 0x{LAST_BYTE_CODE:X};
extern const u8 LatinBytePages[LatinByteLastCode + 1];
// Bytes given here rather than by the code-page table, which reads the byte as another code.
struct LatinOwnByte {{
  u16 page;
  u16 code;
  const char* text;
}};
constexpr int LatinOwnByteCount = {len(own)};
extern const LatinOwnByte LatinOwnBytes[LatinOwnByteCount];

// The accents and letters 0x7F-0xFE.
enum LetterKind : u8 {{
  LetterPlain,      // text
  LetterTabbing,    // text; in a tabbing line the tabbing form
  LetterRing,       // text in LaTeX 2e, the LaTeX 2.09 form otherwise
  LetterFontencT1,  // text, which needs the T1 font encoding
  LetterOwnRule,    // a rule of its own
}};
struct LetterForm {{
  LetterKind kind;
  const char* text;
  const char* tabbing;
  const char* latex209;
}};
constexpr u16 FirstLetterCode = 0x{FIRST_LETTER:X};
constexpr u16 LastLetterCode = 0x{LAST_LETTER:X};
extern const LetterForm LetterForms[LastLetterCode - FirstLetterCode + 1];

// The phonetic symbols 0x{FIRST_PHONETIC:X}-0x{LAST_PHONETIC:X}: the tipa form, and the form without tipa (or null).
struct PhoneticForm {{
  const char* tipa;
  const char* otherwise;
}};
constexpr u16 FirstPhoneticCode = 0x{FIRST_PHONETIC:X};
constexpr u16 LastPhoneticCode = 0x{LAST_PHONETIC:X};
extern const PhoneticForm PhoneticForms[LastPhoneticCode - FirstPhoneticCode + 1];

// Box drawing 0x{FIRST_BOX:X}-0x{LAST_BOX:X}, one text each.
constexpr u16 FirstBoxCode = 0x{FIRST_BOX:X};
constexpr u16 LastBoxCode = 0x{LAST_BOX:X};
extern const char* const BoxDrawingForms[LastBoxCode - FirstBoxCode + 1];

// The dingbats 0x{FIRST_DINGBAT:X}-0x{LAST_DINGBAT:X}: the pifont form (null for the codes between that are
// no dingbats), whether it is mirrored with the graphics package's \\reflectbox, the form without
// pifont (or null) and whether that one is a wasy symbol.
struct DingbatForm {{
  const char* ding;
  bool mirrored;
  const char* otherwise;
  bool otherwiseWasy;
}};
constexpr u16 FirstDingbatCode = 0x{FIRST_DINGBAT:X};
constexpr u16 LastDingbatCode = 0x{LAST_DINGBAT:X};
extern const DingbatForm DingbatForms[LastDingbatCode - FirstDingbatCode + 1];
"""

    src = [notice, '#include "charsets/latex/LatinFormTables.h"\n']
    src.append("const u16 LatinByteCodePages[LatinByteCodePageCount] = {" + ", ".join(map(str, pages)) + "};\n")
    src.append("const u8 LatinBytePages[LatinByteLastCode + 1] = {")
    for start in range(0, len(masks), 16):
        src.append("    " + ", ".join(f"0x{m:02X}" for m in masks[start:start + 16]) + ",")
    src.append("};\n")
    src.append("const LatinOwnByte LatinOwnBytes[LatinOwnByteCount] = {")
    src += [f"    {{{page}, 0x{code:X}, {c_text(text)}}}," for page, code, text in own]
    src.append("};\n")
    src.append("const LetterForm LetterForms[LastLetterCode - FirstLetterCode + 1] = {")
    for code, (kind, text, tabbing, latex209) in enumerate(letter_forms, FIRST_LETTER):
        src.append(f"    {{{kind}, {c_text(text)}, {c_text(tabbing)}, {c_text(latex209)}}},  // {code:X}")
    src.append("};\n")
    src.append("const PhoneticForm PhoneticForms[LastPhoneticCode - FirstPhoneticCode + 1] = {")
    for code, (tipa, otherwise) in enumerate(phonetic, FIRST_PHONETIC):
        src.append(f"    {{{c_text(tipa)}, {c_text(otherwise)}}},  // {code:X}")
    src.append("};\n")
    src.append("const char* const BoxDrawingForms[LastBoxCode - FirstBoxCode + 1] = {")
    for code, text in enumerate(boxes, FIRST_BOX):
        src.append(f"    {c_text(text)},  // {code:X}")
    src.append("};\n")
    src.append("const DingbatForm DingbatForms[LastDingbatCode - FirstDingbatCode + 1] = {")
    for code, (ding, mirrored, otherwise, wasy) in enumerate(dings, FIRST_DINGBAT):
        src.append(f"    {{{c_text(ding)}, {c_bool(mirrored)}, {c_text(otherwise)}, {c_bool(wasy)}}},  // {code:X}")
    src.append("};")
    return header, "\n".join(src) + "\n"


def main():
    header, source = generate()
    write_or_check("gen_latin_form_tables", {OUT_H: header, OUT_CPP: source})

if __name__ == "__main__":
    main()
