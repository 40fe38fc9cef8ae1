#!/usr/bin/env python3
"""Writes a large WordPerfect 5.x document for the benchmark.

    gen_wp5.py OUTPUT MEGABYTES

The document area is made of paragraphs of plain words with bold, underlined and italic stretches
(attribute on/off pairs), a footnote in every paragraph, tabbed name/value lines and hard returns,
repeated until the file holds at least MEGABYTES * 2**20 bytes.
"""
import struct
import sys

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()


def attribute(attr, text):
    # Fixed-length groups: 0xC3 attr 0xC3 switches on, 0xC4 attr 0xC4 switches off.
    return bytes([0xC3, attr, 0xC3]) + text + bytes([0xC4, attr, 0xC4])


def group(code, subcode, data):
    # Variable-length group: code, subcode, length, data, the length again, subcode, code.
    length = struct.pack("<H", len(data) + 4)
    return bytes([code, subcode]) + length + data + length + bytes([subcode, code])


def footnote(n, text):
    # Footnote group 0xD6/0: flags, u16 number, a count m of page-layout words, 2m + 11 bytes, text.
    return group(0xD6, 0, b"\0" + struct.pack("<H", n % 60000) + b"\0" + bytes(11) + text)


TAB = bytes([0xC1, 0x00, 0, 0, 0x10, 0x0E, 0, 0, 0xC1])
HARD_RETURN = b"\x0A"


def paragraph(n):
    words = [WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(60)]
    out = bytearray()
    out += " ".join(words[0:15]).encode() + b" "
    out += attribute(0x0C, " ".join(words[15:20]).encode())  # bold
    out += b" " + " ".join(words[20:35]).encode() + b" "
    out += attribute(0x0E, " ".join(words[35:38]).encode())  # underline
    out += footnote(n, " ".join(words[0:8]).encode())
    out += b" " + " ".join(words[38:50]).encode() + b" "
    out += attribute(0x08, " ".join(words[50:53]).encode())  # italic
    out += b" " + " ".join(words[53:60]).encode() + b"." + HARD_RETURN
    out += b"Item %d" % n + TAB + b"value " + str(n * 13 % 1000).encode() + HARD_RETURN
    out += HARD_RETURN
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_wp5.py OUTPUT MEGABYTES")
    target = int(float(sys.argv[2]) * 2**20)
    header = b"\xFFWPC" + struct.pack("<I", 16) + bytes([1, 0x0A, 0, 1]) + bytes(4)
    paragraphs = [paragraph(n) for n in range(997)]  # a cycle of distinct paragraphs
    with open(sys.argv[1], "wb") as out:
        out.write(header)
        written = len(header)
        n = 0
        while written < target:
            out.write(paragraphs[n % len(paragraphs)])
            written += len(paragraphs[n % len(paragraphs)])
            n += 1


if __name__ == "__main__":
    main()
