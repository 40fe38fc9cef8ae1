#!/usr/bin/env python3
"""Writes a WPG level-2 picture of N drawing objects for bench/wpg.sh:

    bench/gen_wpg.py OUTPUT OBJECTS

A Start WPG2 record, then in turn pen colours, pen sizes and brush colours, polylines of 5 to 12
points, filled polygons, rectangles, arcs and Bezier polycurves, every tenth object inside a group
with a scaling object transform."""
import random
import struct
import sys


def length(n):
    if n < 0xFF:
        return bytes([n])
    if n <= 0x7FFF:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff" + struct.pack("<HH", 0x8000 | n >> 16, n & 0xFFFF)


def record(kind, data, children=0):
    return bytes([4, kind]) + length(children) + length(len(data)) + data


def words(*values):
    return struct.pack("<%dh" % len(values), *values)


def points(rng, n):
    return words(n) + b"".join(words(rng.randrange(0, 30000), rng.randrange(0, 30000)) for _ in range(n))


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    parts = [struct.pack("<IIBBBBHH", 0x435057FF, 16, 1, 0x16, 2, 0, 0, 0), record(1, words(1200, 1200) + b"\x00")]
    for i in range(count):
        kind = i % 5
        parts.append(record(37, bytes(rng.randrange(256) for _ in range(3))))
        if i % 7 == 0:
            parts.append(record(43, words(rng.randrange(1, 60), rng.randrange(1, 60))))
        if kind == 1:
            parts.append(record(49, b"\x00" + bytes(rng.randrange(256) for _ in range(3)) + b"\x00"))
        if i % 10 == 0:
            # A group of one object, scaled by 1.5 (16.16 fixed point).
            parts.append(record(32, struct.pack("<Hii", 0x8008, 0x18000, 0x18000), 1))
        if kind == 0:
            parts.append(record(21, struct.pack("<H", 0x8000) + points(rng, rng.randrange(5, 13))))
        elif kind == 1:
            parts.append(record(21, struct.pack("<H", 0xA000) + points(rng, rng.randrange(3, 9))))
        elif kind == 2:
            x, y = rng.randrange(0, 28000), rng.randrange(0, 28000)
            parts.append(record(24, struct.pack("<H", 0x8000) + words(x, y, x + 1500, y + 900, 0, 0)))
        elif kind == 3:
            x, y = rng.randrange(1000, 28000), rng.randrange(1000, 28000)
            parts.append(record(25, struct.pack("<H", 0x8000) + words(x, y, 600, 400, 600, 0, 0, 400) + b"\x00"))
        else:
            parts.append(record(23, struct.pack("<H", 0x8000) + words(2) +
                                b"".join(words(rng.randrange(0, 30000), rng.randrange(0, 30000)) for _ in range(6))))
    parts.append(record(2, b""))
    with open(out, "wb") as f:
        f.write(b"".join(parts))


main()
