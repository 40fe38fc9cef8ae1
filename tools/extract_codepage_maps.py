#!/usr/bin/env python3
"""Writes the published byte-to-Unicode mapping of each code page that the program reads or writes into
charsets/data/codepages/<NAME>.txt, as it stands in glibc's iconv. Run by hand when a code page is
added; the files are committed and the table generator reads only them."""
import pathlib
import subprocess

CODE_PAGES = ["ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6",
              "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "CP852", "CP1250", "CP1251",
              "CP1252", "CP1253", "CP1254", "CP1255", "CP1256", "KOI8-R", "CP866", "MACINTOSH", "CP437", "CP850"]
OUT = pathlib.Path(__file__).resolve().parent.parent / "charsets" / "data" / "codepages"


def unicode_of(code_page, byte):
    result = subprocess.run(["iconv", "-f", code_page, "-t", "UTF-16BE"], input=bytes([byte]),
                            capture_output=True)
    if result.returncode != 0 or len(result.stdout) != 2:
        return None
    return int.from_bytes(result.stdout, "big")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for code_page in CODE_PAGES:
        items = []
        for byte in range(0x80, 0x100):
            u = unicode_of(code_page, byte)
            items.append(f"{byte:02X}=" + ("-" if u is None else f"{u:04X}"))
        lines = [f"# {code_page} bytes 0x80-0xFF to Unicode, from glibc iconv; '-' where the code page has no character.\n"]
        lines += [" ".join(items[i:i + 16]) + "\n" for i in range(0, len(items), 16)]
        (OUT / f"{code_page}.txt").write_text("".join(lines))


if __name__ == "__main__":
    main()
