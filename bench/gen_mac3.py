#!/usr/bin/env python3
"""Writes a large WordPerfect for the Macintosh 3.x document for the benchmark.

    gen_mac3.py OUTPUT MEGABYTES

The file header (no resource fork) and a document area of paragraphs of plain words with bold,
underlined and italic stretches (attribute groups 0xC3), a footnote in every paragraph, tabbed
name/value lines and big-endian hard-return groups, repeated until the file holds at least
MEGABYTES * 2**20 bytes.
"""
import struct
import sys

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()


def attribute(number, text):
    # 0xC3 n 1 0xC3 switches attribute n on, 0xC3 n 0x80 0xC3 off.
    return bytes([0xC3, number, 1, 0xC3]) + text + bytes([0xC3, number, 0x80, 0xC3])


def group(code, subcode, data):
    # Variable-length group: code, subcode, u16 big-endian length, data, the length, subcode, code.
    length = struct.pack(">H", len(data) + 4)
    return bytes([code, subcode]) + length + data + length + bytes([subcode, code])


def footnote(text):
    # 0xD6/0: a byte, 24 bytes, no 4-byte entries, one 6-byte entry, the text.
    return group(0xD6, 0, bytes(25) + struct.pack(">HH", 0, 1) + bytes(6) + text)


HARD_RETURN = group(0xDC, 2, b"")
TAB = bytes([0xC1, 0, 0, 0, 0, 0, 0, 0xC1])


def paragraph(n):
    words = [WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(60)]
    out = bytearray()
    out += " ".join(words[0:15]).encode() + b" "
    out += attribute(0, " ".join(words[15:20]).encode())  # bold
    out += b" " + " ".join(words[20:35]).encode() + b" "
    out += attribute(2, " ".join(words[35:38]).encode())  # underline
    out += footnote(" ".join(words[0:8]).encode())
    out += b" " + " ".join(words[38:50]).encode() + b" "
    out += attribute(1, " ".join(words[50:53]).encode())  # italic
    out += b" " + " ".join(words[53:60]).encode() + b"." + HARD_RETURN
    out += b"Item %d" % n + TAB + b"value " + str(n * 13 % 1000).encode() + HARD_RETURN
    out += HARD_RETURN
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_mac3.py OUTPUT MEGABYTES")
    target = int(float(sys.argv[2]) * 2**20)
    header = b"\xFFWPC" + struct.pack("<I", 16) + bytes([1, 0x2C, 3, 0]) + bytes(4)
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
