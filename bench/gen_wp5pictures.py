#!/usr/bin/env python3
"""Writes a WordPerfect 5.x document of many pictures for the benchmark.

    gen_wp5pictures.py OUTPUT THOUSANDS

The graphics packet of the prefix holds THOUSANDS * 1000 level-1 pictures (a colour map, line and
fill attributes, a rectangle, a polygon, an ellipse, a line and a 16 x 12 run-length bitmap, their
coordinates varying from picture to picture); the document area gives each a figure box with its
caption between two short paragraphs. Every picture becomes an EPS figure of its own, so the cost
per picture shows as a steady time per thousand (bench/run.sh --format wp5pictures 1 2 4).
"""
import struct
import sys


def le16(v):
    return struct.pack("<H", v & 0xFFFF)


def record(kind, data):
    # Level-1 record: type, length (one byte, or 0xFF and a word), data.
    length = bytes([len(data)]) if len(data) < 0xFF else b"\xFF" + le16(len(data))
    return bytes([kind]) + length + data


def points(xy):
    return le16(len(xy) // 2) + b"".join(le16(v) for v in xy)


def picture(n):
    d = n % 97 * 5
    rows = b""
    for y in range(12):
        rows += bytes([16]) + bytes(((x + n) // 4 + y // 6) % 4 for x in range(16))
    return (record(15, le16(1) + le16(4000) + le16(3000)) +
            record(14, le16(0) + le16(4) + bytes([255, 0, 0, 0, 128, 0, 0, 0, 255, 255, 255, 0])) +
            record(2, bytes([1, 1]) + le16(40)) + record(1, bytes([1, 4])) +
            record(7, le16(200 + d) + le16(200) + le16(1200) + le16(800)) +
            record(1, bytes([1, 9])) + record(8, points([300, 1500 + d, 1500, 2800, 1800, 1200])) +
            record(9, le16(2500) + le16(1500) + le16(800 - d) + le16(500) + bytes(7)) +
            record(5, le16(2000) + le16(200) + le16(3800) + le16(1000 + d)) +
            record(20, le16(0) + le16(500) + le16(500) + le16(3500) + le16(2750) + le16(16) + le16(12) + le16(8) +
                   le16(75) + le16(75) + rows) +
            record(16, b""))


def group(code, subcode, data):
    # Variable-length group: code, subcode, length, data, the length again, subcode, code.
    length = le16(len(data) + 4)
    return bytes([code, subcode]) + length + data + length + bytes([subcode, code])


def figure_box(n):
    # Box group 0xDA/0: placement, size mode, width, rotation, content 0x80 (the next picture of the
    # graphics packet), the caption's length at 115, then the caption.
    caption = b"Picture %d" % n
    data = bytearray(117)
    data[3] = 3
    data[4:6] = le16(4700)
    data[48] = 0x80
    data[115:117] = le16(len(caption))
    return group(0xDA, 0, bytes(data) + caption)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_wp5pictures.py OUTPUT THOUSANDS")
    count = int(float(sys.argv[2]) * 1000)
    if not 0 < count <= 0xFFFF:
        sys.exit("the graphics packet holds 1 to 65535 pictures")
    pictures = [picture(n) for n in range(count)]
    # The graphics packet: the count, the lengths, the pictures; the last one ends a byte before the
    # document, as the word processor writes it.
    packet = le16(count) + b"".join(struct.pack("<I", len(p)) for p in pictures) + b"".join(pictures) + b"\0"
    # One index block: its own entry, then the packet's (type 8, length, offset).
    start = 16 + 20
    block = le16(0xFFFB) + le16(2) + le16(20) + struct.pack("<I", 0) + le16(8) + struct.pack("<II", len(packet), start)
    header = b"\xFFWPC" + struct.pack("<I", start + len(packet)) + bytes([1, 0x0A, 0, 1]) + bytes(4)
    with open(sys.argv[1], "wb") as out:
        out.write(header + block + packet)
        for n in range(count):
            out.write(b"Before picture %d, a few words of text." % n + b"\x0A")
            out.write(figure_box(n))
            out.write(b"After it, more words." + b"\x0A\x0A")


if __name__ == "__main__":
    main()
