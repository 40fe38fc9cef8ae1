#!/usr/bin/env python3
"""Writes charsets/data/utf8-settable.txt: the Unicode characters that LaTeX's utf8 input encoding
sets with the T1 font encoding and the encodings every document has (OT1, OMS), as TeX Live's .dfu
files declare them. UTF-8 output writes only these characters as they are; every other one takes its
LaTeX form. Run by hand when the encodings of the UTF-8 preamble change; the file is committed and the
table generator reads only it."""
import pathlib
import re
import subprocess

ENCODINGS = ["t1enc.dfu", "ot1enc.dfu", "omsenc.dfu"]
OUT = pathlib.Path(__file__).resolve().parent.parent / "charsets" / "data" / "utf8-settable.txt"
DECLARATION = re.compile(r"\\DeclareUnicodeCharacter\{([0-9A-F]{4})\}")


def main():
    codes = set()
    for name in ENCODINGS:
        path = subprocess.run(["kpsewhich", name], capture_output=True, text=True, check=True).stdout.strip()
        codes |= {int(code, 16) for code in DECLARATION.findall(pathlib.Path(path).read_text(encoding="latin-1"))}
    # The soft hyphen is \- there, a tab command inside tabbing: it keeps its LaTeX form, which pass 2
    # spells for tabbing.
    codes.discard(0x00AD)
    ranges = []
    for code in sorted(codes):
        if ranges and ranges[-1][1] == code - 1:
            ranges[-1][1] = code
        else:
            ranges.append([code, code])
    items = [f"{a:04X}" if a == b else f"{a:04X}-{b:04X}" for a, b in ranges]
    lines = ["# Unicode characters that \\usepackage[utf8]{inputenc} sets with \\usepackage[T1]{fontenc}\n",
             "# (from TeX Live's " + ", ".join(ENCODINGS) + "); ranges of hexadecimal code points.\n"]
    lines += [" ".join(items[i:i + 12]) + "\n" for i in range(0, len(items), 12)]
    OUT.write_text("".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
