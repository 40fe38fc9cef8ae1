#!/usr/bin/env python3
"""Writes an enhanced metafile of N filled polygons for bench/metafile.sh:

    bench/gen_emf.py OUTPUT POLYGONS

Polygons of 8 to 24 points (POLYGON16, every third one POLYGON with 32-bit points) scattered over a
20000-unit square; every tenth polygon gets a brush of a new colour (created in its slot, selected,
the old one deleted), every hundredth a pen."""
import random
import struct
import sys


def record(kind, params):
    return struct.pack("<II", kind, 8 + len(params)) + params


def longs(*values):
    return struct.pack("<%dI" % len(values), *(v & 0xFFFFFFFF for v in values))


def records_written(body):
    count, at = 0, 0
    while at < len(body):
        at += struct.unpack_from("<I", body, at + 4)[0]
        count += 1
    return count


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    records = []
    records.append(record(39, longs(1, 0, 0x808080, 0)) + record(37, longs(1)))
    records.append(record(38, longs(2, 0, 1, 0, 0)) + record(37, longs(2)))
    for n in range(count):
        if n % 10 == 0:
            records.append(record(37, longs(0x80000000)) + record(40, longs(1))
                           + record(39, longs(1, 0, rng.getrandbits(24), 0)) + record(37, longs(1)))
        if n % 100 == 0:
            records.append(record(37, longs(0x80000007)) + record(40, longs(2))
                           + record(38, longs(2, 0, rng.randint(1, 9), 0, rng.getrandbits(24))) + record(37, longs(2)))
        points = rng.randint(8, 24)
        cx, cy = rng.randint(500, 19500), rng.randint(500, 19500)
        xy = []
        for _ in range(points):
            xy += [cx + rng.randint(-400, 400), cy + rng.randint(-400, 400)]
        bounds = longs(cx - 400, cy - 400, cx + 400, cy + 400)
        if n % 3 == 2:
            records.append(record(3, bounds + longs(points, *xy)))
        else:
            records.append(record(86, bounds + longs(points) + struct.pack("<%dh" % len(xy), *xy)))
    body = b"".join(records)
    end = longs(14, 20, 0, 16, 20)
    # Bounds, frame in 0.01 mm, signature, version, bytes and records of the whole file.
    header = longs(1, 88, 0, 0, 20000, 20000, 0, 0, 52917, 52917, 0x464D4520, 0x10000,
                   88 + len(body) + len(end), records_written(body) + 2)
    header += struct.pack("<HH", 3, 0) + longs(0, 0, 0, 1000, 1000, 264, 264)
    with open(out, "wb") as f:
        f.write(header + body + end)


if __name__ == "__main__":
    main()
