#!/usr/bin/env python3
"""Generates equations/MtefTables.h and equations/MtefTables.cpp, the tables of the MathType (MTEF)
reader, from the data files in equations/data: the templates of MTEF 3 and 5, the embellishments
and the three font converters "symbolTOinternal", "WingdingsTOinternal" and "mtef2TOinternal".

    tools/gen_mtef_tables.py          rewrite the two files
    tools/gen_mtef_tables.py --check  exit 1 when the committed files differ from what the data gives
"""
import pathlib
import re
import sys

from generated_files import write_or_check

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "equations" / "data"
OUT_H = ROOT / "equations" / "MtefTables.h"
OUT_CPP = ROOT / "equations" / "MtefTables.cpp"
CONDITIONS = {"-": "MtefAlways", "v2": "MtefVersion2", "v3": "MtefVersion3", "wasy": "MtefWasy",
              "plain": "MtefNoWasy", "ams": "MtefAms", "noams": "MtefNoAms"}
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def fail(message):
    sys.exit(f"gen_mtef_tables: {message}")


def lines(name):
    for number, line in enumerate((DATA / name).read_text(encoding="utf-8").splitlines(), 1):
        if line.strip() and not line.startswith("#"):
            yield number, line


def fields_and_texts(line):
    """The words before the first quote and the quoted texts."""
    head, _, _ = line.partition('"')
    return head.split(), QUOTED.findall(line)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def templates3():
    rows = []
    for number, line in lines("mtef-templates.txt"):
        words, texts = fields_and_texts(line)
        if len(words) != 3 or len(texts) != 1 or words[2] not in CONDITIONS:
            fail(f"mtef-templates.txt:{number}: bad row")
        rows.append(f"    {{{int(words[0])}, {int(words[1])}, {CONDITIONS[words[2]]}, {c_string(texts[0])}}},")
    return rows


def templates5():
    rows, signs = [], []
    for number, line in lines("mtef5-templates.txt"):
        words, texts = fields_and_texts(line)
        if words and words[0] == "sign":
            if len(words) != 4 or len(texts) != 2:
                fail(f"mtef5-templates.txt:{number}: bad sign row")
            signs.append(f"    {{{int(words[1])}, {int(words[2], 0)}, {int(words[3], 0)}, "
                         f"{c_string(texts[0])}, {c_string(texts[1])}}},")
        else:
            if len(words) != 3 or len(texts) != 1:
                fail(f"mtef5-templates.txt:{number}: bad row")
            rows.append(f"    {{{int(words[0])}, {int(words[1], 0)}, {int(words[2], 0)}, {c_string(texts[0])}}},")
    return rows, signs


def embellishments():
    texts = {}
    for number, line in lines("mtef-embellishments.txt"):
        words, quoted = fields_and_texts(line)
        if len(words) != 1 or len(quoted) != 1:
            fail(f"mtef-embellishments.txt:{number}: bad row")
        texts[int(words[0])] = quoted[0]
    if sorted(texts) != list(range(len(texts))):
        fail("mtef-embellishments.txt: the numbers must run from 0 without gaps")
    return [texts[n] for n in range(len(texts))]


def symbol_table():
    table, count = [], None
    for number, line in lines("symbolTOinternal.txt"):
        if line.startswith("count "):
            count = int(line.split()[1], 16)
            table = [0] * count
            continue
        start, _, values = line.partition(":")
        for offset, value in enumerate(values.split()):
            code = int(start, 16) + offset
            if code >= count:
                fail(f"symbolTOinternal.txt:{number}: code {code:#x} beyond the count")
            table[code] = 0 if value == "-" else int(value, 16)
    return table


def runs(items, name):
    """code=value and first-last=value items to {code: value}."""
    result = {}
    for item in items:
        codes, _, value = item.partition("=")
        if not value:
            fail(f"{name}: {item} has no value")
        first, _, last = codes.partition("-")
        first, last = int(first, 16), int(last or first, 16)
        for code in range(first, last + 1):
            result[code] = int(value, 16) + code - first
    return result


def wingdings_table():
    table, items = None, []
    for _, line in lines("WingdingsTOinternal.txt"):
        if line.startswith("count "):
            table = [0] * int(line.split()[1], 16)
        else:
            items.extend(line.split())
    for code, value in runs(items, "WingdingsTOinternal.txt").items():
        table[code] = value
    return table


def mtef2_pages(symbol):
    pages, count = {}, None
    for number, line in lines("mtef2TOinternal.txt"):
        if line.startswith("pages "):
            count = int(line.split()[1], 16)
            continue
        match = re.fullmatch(r"page ([0-9A-F]{2}):(.*)", line)
        if not match:
            fail(f"mtef2TOinternal.txt:{number}: bad line")
        page = pages.setdefault(int(match.group(1), 16), [0] * 256)
        items = match.group(2).split()
        if items and items[0] == "symbol":
            for item in items[1:]:
                first, _, last = item.partition("-")
                for code in range(int(first, 16), int(last or first, 16) + 1):
                    page[code] = symbol[code]
        else:
            for code, value in runs(items, "mtef2TOinternal.txt").items():
                page[code] = value
    if any(page >= count for page in pages):
        fail("mtef2TOinternal.txt: a page beyond the page count")
    return count, pages


def array(values, per_line=12):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + " ".join(f"0x{v:04X}," for v in values[i:i + per_line]))
    return out


def main():
    symbol = symbol_table()
    wingdings = wingdings_table()
    page_count, pages = mtef2_pages(symbol)
    rows3 = templates3()
    rows5, signs = templates5()
    embell = embellishments()

    header = f"""// Generated by tools/gen_mtef_tables.py from equations/data. Do not edit.
#pragma once
#include "utils/typedfs.h"

// When a row of the MTEF 3 template table applies.
enum MtefCondition : u8 {{ MtefAlways, MtefVersion2, MtefVersion3, MtefWasy, MtefNoWasy, MtefAms, MtefNoAms }};

struct MtefTemplateRow {{
  u8 selector;
  u8 variation;
  MtefCondition condition;
  const char* text;
}};

// MTEF 5: the first row of a selector whose variation bits under mask equal value.
struct Mtef5TemplateRow {{
  u8 selector;
  u16 mask;
  u16 value;
  const char* text;
}};

// MTEF 5 integrals and big operators: the sign, the limits that the variation asks for, then after.
struct Mtef5SignRow {{
  u8 selector;
  u16 mask;
  u16 value;
  const char* sign;
  const char* after;
}};

constexpr int MtefTemplateRowCount = {len(rows3)};
extern const MtefTemplateRow MtefTemplateRows[MtefTemplateRowCount];
constexpr int Mtef5TemplateRowCount = {len(rows5)};
extern const Mtef5TemplateRow Mtef5TemplateRows[Mtef5TemplateRowCount];
constexpr int Mtef5SignRowCount = {len(signs)};
extern const Mtef5SignRow Mtef5SignRows[Mtef5SignRowCount];
constexpr int MtefEmbellCount = {len(embell)};
extern const char* const MtefEmbellTemplates[MtefEmbellCount];

extern const u16 symbolTOinternalTable[{len(symbol)}];
extern const u16 WingdingsTOinternalTable[{len(wingdings)}];
constexpr u8 mtef2TOinternalPageCount = {page_count};
extern const u16* const mtef2TOinternalPages[{page_count}];
"""
    # The rows stay one a line, as in the data files, whatever the formatter would make of them.
    cpp = ["// Generated by tools/gen_mtef_tables.py from equations/data. Do not edit.", "// clang-format off", "",
           '#include "equations/MtefTables.h"', "",
           "const MtefTemplateRow MtefTemplateRows[MtefTemplateRowCount] = {", *rows3, "};", "",
           "const Mtef5TemplateRow Mtef5TemplateRows[Mtef5TemplateRowCount] = {", *rows5, "};", "",
           "const Mtef5SignRow Mtef5SignRows[Mtef5SignRowCount] = {", *signs, "};", "",
           "const char* const MtefEmbellTemplates[MtefEmbellCount] = {",
           *[f"    {c_string(text)}," for text in embell], "};", "",
           f"const u16 symbolTOinternalTable[{len(symbol)}] = {{", *array(symbol), "};", "",
           f"const u16 WingdingsTOinternalTable[{len(wingdings)}] = {{", *array(wingdings), "};", "",
           "namespace {", ""]
    for page in sorted(pages):
        cpp += [f"const u16 mtef2Page{page:02X}[256] = {{", *array(pages[page]), "};", ""]
    cpp += ["}  // namespace", "", f"const u16* const mtef2TOinternalPages[{page_count}] = {{"]
    cpp += [f"    {'mtef2Page%02X' % page if page in pages else 'nullptr'}," for page in range(page_count)]
    cpp += ["};", "// clang-format on", ""]
    write_or_check("gen_mtef_tables", {OUT_H: header, OUT_CPP: "\n".join(cpp)})


if __name__ == "__main__":
    main()
