#!/usr/bin/env python3
"""Writes a large WordPerfect 6.x document for the benchmark.

    gen_wp6.py OUTPUT MEGABYTES

The resource index holds the texts of 997 footnotes; the document area is made of paragraphs of
plain words (blanks are the code 0x80) with bold, underlined and italic stretches (attribute on/off
groups), a footnote in every paragraph (with the number shown for it and its end code), a tab set
every 50 paragraphs, tabbed name/value lines, an undone edit (an invalid undo group, skipped) and a
kept one (a valid group), and a two-column table every 20 paragraphs, repeated until the file
holds at least MEGABYTES * 2**20 bytes.
"""
import struct
import sys

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()
NOTES = 997


def text(words):
    return " ".join(words).encode().replace(b" ", b"\x80")


def group(code, subcode, data):
    # Variable-length group: code, subcode, the total length, data, the length again, the code.
    length = struct.pack("<H", len(data) + 7)
    return bytes([code, subcode]) + length + data + length + bytes([code])


def attribute(attr, inner):
    return bytes([0xF2, attr, 0xF2]) + inner + bytes([0xF3, attr, 0xF3])


def undo(kind, number):
    return bytes([0xF1, kind]) + struct.pack("<H", number) + bytes([0xF1])


def footnote(n):
    # 0xD7/0 names its resource; the number shown for it and the end code 0xD7/1 follow.
    data = bytes([0x80, 1]) + struct.pack("<H", 1 + n % NOTES) + bytes(7)
    return group(0xD7, 0, data) + b"%d" % (n % NOTES + 1) + group(0xD7, 1, bytes(4))


TAB = group(0xE0, 0x11, bytes(3) + struct.pack("<H", 2400) + bytes(1))
HARD_RETURN = b"\xCC"
TAB_SET = group(0xD3, 4, bytes(3) + bytes([0]) + struct.pack("<H", 1200) + bytes([2]) + bytes([0]) +
                struct.pack("<H", 2400) + bytes([0x83]) + struct.pack("<H", 720))


# The groups of a two-column table as the word processor writes them (taken from a real document,
# so that wpd2text reads the table too): the definition with its column groups and its end, a row,
# a cell and the end of the table.
TABLE_DEFINITION = bytes.fromhex(
    "d42a710083042300140000002f000c000000000000000064020000000300010000000000000000000000000064006400000000"
    "0020580200000000000064006400000000002058020000000000006400640000000000205802000000000000000000000000009d"
    "0425229d0425227100d4" + "d42c1b0000110000c30e64006400000000002000000000001b00d4" * 2 + "d42b0a000300000a00d4")
TABLE_ROW = bytes.fromhex("d00b2400800309000000090013000a0001fd1c60181a00011f20850201858b038b2400d0")
TABLE_CELL = bytes.fromhex("d00a2500001b00160001e51e481a1c000106010000000000000000000006208b028b2500d0")
TABLE_END = bytes.fromhex("d0112600001c001a0001ed21501d2100010d03000d06020000000009000000000006202600d0")


def table(n):
    out = bytearray(TABLE_DEFINITION)
    for row in range(3):
        out += TABLE_ROW + b"r%dc0" % row + TABLE_CELL + b"r%dc%d" % (row, 1 + n % 10)
    out += TABLE_END
    return bytes(out)


def paragraph(n):
    words = [WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(60)]
    out = bytearray()
    if n % 50 == 0:
        out += TAB_SET
    out += text(words[0:15]) + b"\x80"
    out += attribute(0x0C, text(words[15:20]))  # bold
    out += b"\x80" + text(words[20:35]) + b"\x80"
    out += attribute(0x0E, text(words[35:38]))  # underline
    out += footnote(n)
    out += b"\x80" + text(words[38:50]) + b"\x80"
    out += undo(0, n % 60000) + text(words[10:14]) + undo(1, n % 60000)
    out += undo(2, n % 60000) + attribute(0x08, text(words[50:53])) + undo(3, n % 60000)  # italic
    out += b"\x80" + text(words[53:60]) + b"." + HARD_RETURN
    out += b"Item\x80%d" % n + TAB + b"value\x80" + str(n * 13 % 1000).encode() + HARD_RETURN
    if n % 20 == 0:
        out += table(n)
    out += HARD_RETURN
    return bytes(out)


def prefix():
    """The header, the index (its header entry counting itself) and the footnotes' texts."""
    texts = [text([WORDS[(n + i) % len(WORDS)] for i in range(8)]) for n in range(NOTES)]
    index = 16
    count = NOTES + 1
    at = index + 14 * count
    table_ = struct.pack("<BBH", 2, 0, count) + bytes(10)
    data = bytearray()
    for note in texts:
        payload = struct.pack("<HII", 1, 10, len(note)) + note
        table_ += struct.pack("<BB4xII", 2, 8, len(payload), at + len(data))
        data += payload
    start = at + len(data)
    header = b"\xFFWPC" + struct.pack("<I", start) + bytes([1, 0x0A, 2, 1]) + struct.pack("<HH", 0, index)
    return header + table_ + bytes(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_wp6.py OUTPUT MEGABYTES")
    target = int(float(sys.argv[2]) * 2**20)
    paragraphs = [paragraph(n) for n in range(997)]  # a cycle of distinct paragraphs
    with open(sys.argv[1], "wb") as out:
        written = out.write(prefix())
        n = 0
        while written < target:
            written += out.write(paragraphs[n % len(paragraphs)])
            n += 1


if __name__ == "__main__":
    main()
