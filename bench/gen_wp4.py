#!/usr/bin/env python3
"""Writes a large WordPerfect 4.x document for the benchmark.

    gen_wp4.py OUTPUT MEGABYTES

A headerless 4.x stream: a few page-layout groups at the start (as the word processor writes them,
and enough for detection to tell 4.x from 1.x), then paragraphs of plain words with bold, underlined
and italic stretches (single-byte on/off codes), a footnote in every paragraph, tabbed name/value
lines and hard returns, repeated until the file holds at least MEGABYTES * 2**20 bytes.
"""
import sys

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()


def group(code, data):
    # A fixed-length group: code, data, code.
    return bytes([code]) + data + bytes([code])


# Pitch, margins, top margin and form length, as the real 4.2 documents begin.
START = (group(0xCB, b"\x0a\x01\xf6\x01") + group(0xC0, b"\x0a\x4a\x09\x4a") + group(0xCE, b"\x0c\x0a") +
         group(0xD0, b"\x42\x6c\x42\x70"))
HARD_RETURN = b"\x0A"
TAB = b"\x09"


def footnote(text):
    # Note group 0xE2: the kind (1 footnote), the numbering part up to 0xFF, two bytes, the text.
    return b"\xE2\x01\x01\x00\xFF\x00\x00" + text + b"\xE2"


def paragraph(n):
    words = [WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(60)]
    out = bytearray()
    out += " ".join(words[0:15]).encode() + b" "
    out += b"\x9D" + " ".join(words[15:20]).encode() + b"\x9C"  # bold
    out += b" " + " ".join(words[20:35]).encode() + b" "
    out += b"\x94" + " ".join(words[35:38]).encode() + b"\x95"  # underline
    out += footnote(" ".join(words[0:8]).encode())
    out += b" " + " ".join(words[38:50]).encode() + b" "
    out += b"\xB2" + " ".join(words[50:53]).encode() + b"\xB3"  # italic
    out += b" " + " ".join(words[53:60]).encode() + b"." + HARD_RETURN
    out += b"Item %d" % n + TAB + b"value " + str(n * 13 % 1000).encode() + HARD_RETURN
    out += HARD_RETURN
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_wp4.py OUTPUT MEGABYTES")
    target = int(float(sys.argv[2]) * 2**20)
    paragraphs = [paragraph(n) for n in range(997)]  # a cycle of distinct paragraphs
    with open(sys.argv[1], "wb") as out:
        out.write(START)
        written = len(START)
        n = 0
        while written < target:
            out.write(paragraphs[n % len(paragraphs)])
            written += len(paragraphs[n % len(paragraphs)])
            n += 1


if __name__ == "__main__":
    main()
