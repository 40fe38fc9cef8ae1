#!/usr/bin/env python3
"""Generates charsets/CharsetTables.h and charsets/CharsetTables.cpp, the converter tables between
the code pages and the internal character code, from the data files in charsets/data.

    tools/gen_charset_tables.py          rewrite the two files
    tools/gen_charset_tables.py --check  exit 1 when the committed files differ from what the data gives
"""
import pathlib
import re
import sys

from generated_files import write_or_check

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "charsets" / "data"
OUT_H = ROOT / "charsets" / "CharsetTables.h"
OUT_CPP = ROOT / "charsets" / "CharsetTables.cpp"
UNICODE_PAGES = 255


def fail(message):
    sys.exit(f"gen_charset_tables: {message}")


def read_data(name):
    """The directives ("count", "base") and the items of a data file, comments dropped."""
    directives, items = {}, []
    for line in (DATA / name).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word in ("count", "base"):
            directives[word] = rest.strip()
        else:
            items.extend(line.split())
    return directives, items


def internal_to_unicode():
    directives, items = read_data("internalTOunicode.txt")
    table = [0] * int(directives["count"], 16)
    for item in items:
        codes, value = item.split("=")
        first, _, last = codes.partition("-")
        first, last = int(first, 16), int(last or first, 16)
        for code in range(first, last + 1):
            table[code] = int(value, 16) + code - first
    return table


def unicode_to_internal(forward):
    """The inverse of internalTOunicode (the lowest code where several share a value) plus the
    additional readings."""
    inverse = {}
    for code, value in enumerate(forward):
        if value and value not in inverse:
            inverse[value] = code
    for item in read_data("unicodeTOinternal-extra.txt")[1]:
        value, code = item.split("=")
        inverse[int(value, 16)] = int(code, 16)
    return inverse


def character_code(text, inverse, where):
    """An item value: 0xNNN is an internal code, 0 nothing, one character its internal code."""
    if text.startswith("0x"):
        return int(text, 16)
    if text == "0":
        return 0
    if len(text) != 1:
        fail(f"{where}: '{text}' is neither a code nor one character")
    code = inverse.get(ord(text), 0)
    if code == 0:
        fail(f"{where}: U+{ord(text):04X} has no internal code")
    return code


def plain_byte_table(count):
    return [b if 0x20 <= b <= 0x7E else 0 for b in range(count)]


def byte_list_table(name, inverse, tables):
    """A byte table given as a list of byte=character items."""
    directives, items = read_data(name)
    count = int(directives["count"], 16)
    table = list(tables[directives["base"]][:count]) if "base" in directives else plain_byte_table(count)
    apply_byte_items(table, items, inverse, name)
    return table


def apply_byte_items(table, items, inverse, where):
    for item in items:
        bytes_, value = item.split("=")
        first, _, last = bytes_.partition("-")
        first, last = int(first, 16), int(last or first, 16)
        for byte in range(first, last + 1):
            if byte < len(table):
                table[byte] = character_code(value, inverse, f"{where} {item}")


def code_page_tables(inverse, tables):
    """The tables built from published code pages, in the order of codepages.txt."""
    names = []
    for line in (DATA / "codepages.txt").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        head, _, exceptions = line.partition(":")
        name, count, source, *options = head.split()
        table = plain_byte_table(int(count))
        published = {}
        for item in read_data(f"codepages/{source}.txt")[1]:
            byte, value = item.split("=")
            published[int(byte, 16)] = 0 if value == "-" else int(value, 16)
        for byte in range(0x80, len(table)):
            if "noC1" in options and byte < 0xA0:
                continue
            table[byte] = inverse.get(published.get(byte, 0), 0)
        for item in exceptions.split():
            byte, code = item.split("=")
            if int(byte, 16) < len(table):
                table[int(byte, 16)] = int(code, 16)
        for option in options:
            if option.startswith("upper="):
                apply_byte_items(table, read_data(option[6:])[1], inverse, option[6:])
        tables[name + "TOinternal"] = table
        names.append(name + "TOinternal")
    return names


def wordperfect_table(name):
    directives, _ = read_data(name)
    table = [0] * int(directives["count"])
    for line in (DATA / name).read_text(encoding="utf-8").splitlines():
        match = re.match(r"set (\d+):(.*)$", line)
        if not match:
            continue
        base = int(match.group(1)) * 256
        for item in match.group(2).split():
            chars, same, code = re.match(r"(\d+(?:-\d+)?)([=>])([0-9A-F]+)$", item).groups()
            first, _, last = chars.partition("-")
            first, last = int(first), int(last or first)
            for c in range(first, last + 1):
                if base + c < len(table):
                    table[base + c] = int(code, 16) + (0 if same == ">" else c - first)
    return table


def wordperfect_czech_table(inverse):
    directives, items = read_data("wp5_czTOinternal.txt")
    table = [0] * int(directives["count"])
    for c in range(32, 127):
        table[c] = c
    for item in items:
        position, value = item.split("=")
        char_set, char = (int(x) for x in position.split(","))
        table[char_set * 256 + char] = character_code(value, inverse, f"wp5_czTOinternal {item}")
    return table


# Codes of the picture-text tables: enough for every internal character below the user symbols that
# the fonts can show.
PS_TABLE_SIZES = {"internalTOcp1276": 0x699, "internalTOsymbol": 0x692}


def postscript_tables(forward):
    """internalTOcp1276 (the Times fonts' StandardEncoding) and internalTOsymbol (the Symbol font):
    each internal code whose Unicode character (internalTOunicode, completed by ps-readings.txt) the
    encoding holds gives that byte, the lowest byte where several glyphs show one character."""
    encodings, current = {}, None
    for line in (DATA / "ps-encodings.txt").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "encoding":
            current = encodings.setdefault(words[1], {})
        elif words[2] != "-":
            current.setdefault(int(words[2], 16), int(words[0], 16))
    readings = list(forward)
    for item in read_data("ps-readings.txt")[1]:
        code, value = item.split("=")
        readings[int(code, 16)] = int(value, 16)
    tables = {}
    for name, label in (("internalTOcp1276", "standard"), ("internalTOsymbol", "symbol")):
        by_unicode = encodings[label]
        table = [0] * PS_TABLE_SIZES[name]
        for code in range(len(table)):
            value = readings[code] if code < len(readings) else 0
            table[code] = by_unicode.get(value, 0) if value else 0
        tables[name] = table
    # The standard encoding shows typographic quotes at the bytes of the ASCII apostrophe and grave
    # accent: the nearest a Times font has.
    tables["internalTOcp1276"][0x27] = 0x27
    tables["internalTOcp1276"][0x60] = 0x60
    return tables


def format_array(declaration, values, width):
    lines = [f"{declaration} = {{"]
    for start in range(0, len(values), 16):
        lines.append("    " + ", ".join(f"0x{v:0{width}X}" for v in values[start:start + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def generate():
    tables = {}
    forward = internal_to_unicode()
    inverse = unicode_to_internal(forward)
    tables["kamTOinternal"] = byte_list_table("kamTOinternal.txt", inverse, tables)
    tables["wp4aTOinternal"] = byte_list_table("wp4aTOinternal.txt", inverse, tables)
    tables["wp5TOinternal"] = wordperfect_table("wp5TOinternal.txt")
    tables["wp5_czTOinternal"] = wordperfect_czech_table(inverse)
    tables["wp6TOinternal"] = wordperfect_table("wp6TOinternal.txt")
    code_pages = code_page_tables(inverse, tables)
    tables["cp1276TOinternal"] = byte_list_table("cp1276TOinternal.txt", inverse, tables)
    tables["koi8csTOinternal"] = byte_list_table("koi8csTOinternal.txt", inverse, tables)
    tables["internalTOunicode"] = forward
    tables.update(postscript_tables(forward))

    flat = ["wp4aTOinternal", "wp5TOinternal", "wp5_czTOinternal", "wp6TOinternal", "kamTOinternal"]
    flat += code_pages + ["cp1276TOinternal", "koi8csTOinternal", "internalTOunicode", "internalTOcp1276",
                          "internalTOsymbol"]
    pages = {}
    for value, code in inverse.items():
        if value >> 8 < UNICODE_PAGES:
            pages.setdefault(value >> 8, [0] * 256)[value & 0xFF] = code

    notice = "// Generated by tools/gen_charset_tables.py from charsets/data. Do not edit.\n"
    header = [notice, "#pragma once\n", '#include "utils/typedfs.h"\n']
    source = [notice, '#include "charsets/CharsetTables.h"\n']
    for name in flat:
        header.append(f"extern const u16 {name}Table[{len(tables[name])}];")
        source.append(format_array(f"const u16 {name}Table[{len(tables[name])}]", tables[name], 4) + "\n")
    header.append(f"\n// Pages of 256 codes by the high byte of a UTF-16 code; absent pages are null.")
    header.append(f"constexpr int unicodeTOinternalPageCount = {UNICODE_PAGES};")
    header.append("extern const u16* const unicodeTOinternalPages[unicodeTOinternalPageCount];")
    source.append("namespace {")
    for page in sorted(pages):
        source.append(format_array(f"const u16 unicodePage{page:02X}[256]", pages[page], 4) + "\n")
    source.append("}  // namespace\n")
    entries = [f"unicodePage{p:02X}" if p in pages else "nullptr" for p in range(UNICODE_PAGES)]
    source.append("const u16* const unicodeTOinternalPages[unicodeTOinternalPageCount] = {")
    source += ["    " + ", ".join(entries[i:i + 8]) + "," for i in range(0, len(entries), 8)]
    source.append("};")
    return "\n".join(header) + "\n", "\n".join(source) + "\n"


def main():
    header, source = generate()
    write_or_check("gen_charset_tables", {OUT_H: header, OUT_CPP: source})

if __name__ == "__main__":
    main()
