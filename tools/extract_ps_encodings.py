#!/usr/bin/env python3
"""Writes the two PostScript encodings that picture text is shown in, the Times fonts'
StandardEncoding and the Symbol font's encoding, into charsets/data/ps-encodings.txt: each byte with
its glyph name and that glyph's Unicode value by the Adobe glyph list. It reads Ghostscript's
gs_std_e.ps and gs_sym_e.ps (libgs-common) and TeX Live's copy of the glyph list (texlive-base). Run by
hand; the file is committed and the table generator reads only it."""
import glob
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "charsets" / "data" / "ps-encodings.txt"


def find(pattern):
    found = sorted(glob.glob(pattern, recursive=True))
    if not found:
        sys.exit(f"extract_ps_encodings: {pattern} not found")
    return found[-1]


def encoding(path, name):
    text = pathlib.Path(path).read_text(encoding="latin-1")
    body = text[text.index("/" + name):]
    names = []
    for line in body.splitlines()[1:]:
        line = line.split("%")[0]
        # "StandardEncoding 0 32 getinterval aload pop": the first 32 codes, none of which has a glyph.
        borrowed = re.search(r"StandardEncoding (\d+) (\d+) getinterval", line)
        if borrowed:
            names += [".notdef"] * int(borrowed.group(2))
            continue
        names += re.findall(r"/([A-Za-z0-9._]+)", line)
        if len(names) >= 256:
            break
    return names[:256]


def glyph_list():
    table = {}
    for line in pathlib.Path(find("/usr/share/texlive/**/glyphlist/glyphlist.txt")).read_text().splitlines():
        if line.startswith("#") or ";" not in line:
            continue
        name, codes = line.split(";")
        table[name] = int(codes.split()[0], 16)
    return table


def main():
    glyphs = glyph_list()
    lines = ["# PostScript encodings of picture text: byte glyph-name unicode (- when the glyph list has none).",
             "# Written by tools/extract_ps_encodings.py from Ghostscript's gs_std_e.ps and gs_sym_e.ps and the",
             "# Adobe glyph list."]
    for label, file, name in (("standard", "gs_std_e.ps", "StandardEncoding"), ("symbol", "gs_sym_e.ps", "SymbolEncoding")):
        lines.append(f"encoding {label}")
        for byte, glyph in enumerate(encoding(find(f"/usr/share/ghostscript/**/{file}"), name)):
            if glyph == ".notdef":
                continue
            code = glyphs.get(glyph)
            lines.append(f"{byte:02X} {glyph} {code:04X}" if code is not None else f"{byte:02X} {glyph} -")
    OUT.write_text("\n".join(lines) + "\n")


main()
