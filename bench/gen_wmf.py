#!/usr/bin/env python3
"""Writes a placeable Windows metafile of N filled polygons for bench/metafile.sh:

    bench/gen_wmf.py OUTPUT POLYGONS

Polygons of 8 to 24 points scattered over a 20000-unit square; every tenth polygon gets a brush of a
new colour (created, selected, and the old one deleted), every hundredth a pen. The brush records hold the whole LOGBRUSH (style, colour, hatch): libwmf's
wmf2eps refuses a shorter one."""
import random
import struct
import sys


def record(function, params):
    return struct.pack("<IH", 3 + len(params) // 2, function) + params


def largest_record(body):
    """The size of the longest record in words, which the header must state: readers such as libwmf
    size their buffer by it."""
    largest, at = 0, 0
    while at < len(body):
        words = struct.unpack_from("<I", body, at)[0]
        largest = max(largest, words)
        at += 2 * words
    return largest


def words(*values):
    return struct.pack("<%dH" % len(values), *(v & 0xFFFF for v in values))


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    body = bytearray(record(0x020C, words(20000, 20000)))
    body += record(0x02FC, words(0, 0x8080, 0x80, 0)) + record(0x012D, words(0))
    body += record(0x02FA, words(0, 1, 0, 0, 0)) + record(0x012D, words(1))
    for n in range(count):
        if n % 10 == 0:
            body += record(0x01F0, words(0)) + record(0x02FC, words(0, rng.getrandbits(16), rng.getrandbits(8), 0))
            body += record(0x012D, words(0))
        if n % 100 == 0:
            body += record(0x01F0, words(1)) + record(0x02FA, words(0, rng.randint(1, 9), 0, rng.getrandbits(16), 0))
            body += record(0x012D, words(1))
        points = rng.randint(8, 24)
        cx, cy = rng.randint(500, 19500), rng.randint(500, 19500)
        xy = []
        for _ in range(points):
            xy += [cx + rng.randint(-400, 400), cy + rng.randint(-400, 400)]
        body += record(0x0324, words(points, *xy))
    body += struct.pack("<IH", 3, 0)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 2, largest_record(body), 0)
    placeable = [0xCDD7, 0x9AC6, 0, 0, 0, 20000, 20000, 1440, 0, 0]
    checksum = 0
    for w in placeable:
        checksum ^= w
    with open(out, "wb") as f:
        f.write(struct.pack("<11H", *placeable, checksum) + header + body)


if __name__ == "__main__":
    main()
