#!/usr/bin/env python3
"""Writes the fuzzing seeds that the real documents lack into fuzz/seeds/, and the pictures of the
formats that neither the corpus nor tests/images/fixtures hold into fuzz/image-seeds/.

    fuzz/make_seeds.py

wp5-boxes.wp: a WordPerfect 5.x document with a graphics packet and boxes of every kind: pictures
from a file and from the packet with captions and labels, a text box, equations inline, displayed,
numbered and in a table box, using templates, scripts, matrices, fences and primes.

mtef-*.mtf: MathType equations as "Equation Native" streams: the sixteen of the corpus (copied from
tests/e2e/mtef), and built ones that reach what they lack: MTEF 2 characters, every record of MTEF 3
and 5 (matrices with partition lines, piles in slots, embellishments, colours, records with a
length), and nesting far beyond the reader's depth limit. The fuzzer sends inputs that begin with
the stream header to the equation reader even when mutation broke the header's length.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def group(code, subcode, data):
    length = struct.pack("<H", len(data) + 4)
    return bytes([code, subcode]) + length + data + length + bytes([subcode, code])


def label(name):
    return group(0xD7, 8, name)


def box(kind, content, caption=b"", tail=b"", placement=0, name=b""):
    data = bytearray(117)
    data[2] = placement
    data[3] = 0
    data[4:6] = struct.pack("<H", 4700)
    data[38:40] = struct.pack("<H", 0x805A)
    data[48] = content
    data[49:49 + len(name)] = name
    data[115:117] = struct.pack("<H", len(caption))
    return group(0xDA, kind, bytes(data) + caption + tail)


def equation(kind, text, placement=0, caption=b""):
    return box(kind, 8, caption, bytes(10) + struct.pack("<H", len(text)) + text, placement)


def prefix(packets):
    """The file header and one index block of the given (type, data) packets."""
    count = len(packets) + 1
    block_size = 10 * count
    offset = 16 + block_size
    descriptors = b""
    data = b""
    for kind, payload in packets:
        descriptors += struct.pack("<HII", kind, len(payload), offset + len(data))
        data += payload
    block = struct.pack("<HHHI", 0xFFFB, count, block_size, 0) + descriptors
    document = 16 + len(block) + len(data)
    header = b"\xFFWPC" + struct.pack("<I", document) + bytes([1, 0x0A, 0, 1]) + bytes(4)
    return header + block + data


def picture_seeds():
    """Small pictures of the formats without corpus files or ImageMagick fixtures."""
    rows = b""
    for y in range(8):
        packets = bytes([0x84, y * 16]) + bytes([0x04]) + bytes(range(y, y + 4)) + b"\x00"
        rows += struct.pack("<H", len(packets)) + packets
    cut = struct.pack("<HHH", 8, 8, 0) + rows
    palette = bytearray(b"AH" + bytes(10) + struct.pack("<H", 256) + bytes(26))
    for i in range(256):
        if 512 - len(palette) % 512 < 6:
            palette += bytes(512 - len(palette) % 512)
        palette += struct.pack("<HHH", i, 255 - i, i // 2)
    mac = bytes(512) + (bytes([0xB9, 0xF0]) + bytes([3, 1, 2, 3, 4]) + bytes([0xBD, 0x0F])) * 40
    oko = bytearray(b"OBR2 Image File")
    oko += bytes(80 - len(oko)) + struct.pack("<8H", 0, 0, 0, 0, 16, 4, 255, 0)
    oko += bytes(512 - len(oko)) + bytes(range(64))
    csv = b"0,1,2,3\n4,5,6,7 ; a comment\n8.5,-9,10e1,11\n"
    return {"tiles.cut": cut, "tiles.pal": bytes(palette), "strips.mac": mac, "ramp.oko": bytes(oko), "table.csv": csv}


def mtef_record(version, tag, options=0):
    """A record's tag and options: one byte in MTEF 2 and 3, two in MTEF 5 (for tags 1 to 6)."""
    if version >= 5:
        return bytes([tag, options]) if 1 <= tag <= 6 else bytes([tag])
    return bytes([tag | options << 4])


def mtef_char(version, code, typeface=0x83, options=0):
    if version <= 2:
        return mtef_record(version, 2, options) + bytes([typeface, code & 0xFF])
    return mtef_record(version, 2, options) + bytes([typeface]) + struct.pack("<H", code)


def mtef_line(version, text):
    return mtef_record(version, 1) + b"".join(mtef_char(version, ord(c)) for c in text) + b"\0"


def mtef_template(version, selector, variation, *slots):
    return mtef_record(version, 3) + bytes([selector, variation, 0]) + b"".join(slots) + b"\0"


def mtef_stream(version, records):
    """The 28-byte header of an "Equation Native" stream, then the MTEF data."""
    if version >= 5:
        data = bytes([version, 1, 0, 6, 7]) + b"DSMT6\0\0"
    else:
        data = bytes([version, 1, 1, 3, 10])
    data += records
    return struct.pack("<HIHI", 28, 0x20000, 0xC1C0, len(data)) + bytes(16) + data


def mtef_seeds():
    seeds = {}
    v2 = mtef_record(2, 1) + mtef_char(2, 0x61, 0x84) + mtef_char(2, 0x41, 0x85) + mtef_char(2, 0x2B, 0x86) + b"\0"
    seeds["mtef-v2-greek.mtf"] = mtef_stream(2, v2)
    v3 = (mtef_record(3, 10) + mtef_record(3, 1) + mtef_char(3, ord("x"), options=2) + mtef_record(3, 6) + bytes([8])
          + b"\0\0" + mtef_template(3, 15, 2, mtef_record(3, 11), mtef_line(3, "k"), mtef_line(3, "n"))
          + mtef_template(3, 39, 1, mtef_line(3, "lim"), mtef_record(3, 11),
                          mtef_record(3, 4) + bytes([2, 1]) + mtef_line(3, "a") + mtef_line(3, "b") + b"\0",
                          mtef_record(3, 1, 1))
          + mtef_record(3, 5) + bytes([1, 1, 1, 2, 2, 0xFF, 0xFF]) + b"".join(mtef_line(3, c) for c in "abcd") + b"\0"
          + mtef_template(3, 14, 0, mtef_line(3, "p"), mtef_line(3, "q")) + b"\0")
    seeds["mtef-v3-records.mtf"] = mtef_stream(3, v3)
    v5 = (bytes([0x64, 3, 0, 0, 0]) + bytes([0x13]) + b"MacRoman\0" + bytes([0x11, 5]) + b"Cambria\0"
          + mtef_record(5, 10) + mtef_record(5, 1)
          + mtef_template(5, 11, 0, bytes([0x10, 4, 1, 0, 2, 0, 3, 0]) + b"red\0" + bytes([0x0F, 0]) + mtef_line(5, "a"),
                          bytes([0x0F, 1]) + mtef_line(5, "b"))
          + mtef_char(5, ord("Q"), options=0x05) + b"Q" + mtef_record(5, 6) + bytes([2]) + b"\0"
          + mtef_template(5, 15, 0x71, mtef_line(5, "f"), mtef_line(5, "0"), mtef_line(5, "1"), mtef_record(5, 13)
                          + mtef_char(5, 0x222B))
          + mtef_template(5, 1, 3, mtef_line(5, "z"), mtef_char(5, ord("(")), mtef_char(5, ord(")")))
          + b"\0" + mtef_line(5, "next") + b"\0")
    seeds["mtef-v5-records.mtf"] = mtef_stream(5, v5)
    depth = 400
    deep = mtef_record(3, 1) + (mtef_template(3, 13, 0)[:-1] + mtef_record(3, 1) + mtef_char(3, ord("r"))) * depth
    deep += (b"\0" + mtef_record(3, 1, 1) + b"\0") * depth + mtef_char(3, ord("z")) + b"\0"
    seeds["mtef-deep-nest.mtf"] = mtef_stream(3, deep)
    return seeds


def main():
    pictures = [b"\x10\x02\x01\x00" * 4, b"\x0f\x01\x00" * 5]
    graphics = struct.pack("<H", len(pictures)) + b"".join(struct.pack("<I", len(p)) for p in pictures)
    graphics += b"".join(pictures)
    body = b"Boxes of every kind.\n"
    body += box(0, 2, b"A boat" + label(b"boat"), name=b"boat.wpg")
    body += box(0, 0x80, b"Packed") + box(1, 0x82, b"Second")
    body += box(2, 0x10, b"", b"Inside \xC3\x0C\xC3bold\xC4\x0C\xC4 text\n")
    body += b"Inline " + equation(4, b"x OVER y", placement=2) + b" text.\n"
    body += equation(4, b"SQRT {x^2 + y^2} OVER 2 # {a^2} OVER b")
    body += equation(4, b"MATRIX {MATFORM {ALIGNL & ALIGNR} a & b # c & d}", caption=b"M" + label(b"m"))
    body += equation(1, b"INT FROM 0 TO INF f(x)'' dx = LEFT ( alpha RIGHT ) SUB i SUP 2", caption=b"T")
    body += equation(4, b"BINOM n k + HORZ 470 SCALESYM 150 x + x{ LEFT [ \\beta")
    body += b"End.\n"
    with open(os.path.join(HERE, "seeds", "wp5-boxes.wp"), "wb") as out:
        out.write(prefix([(8, graphics)]) + body)
    for name, data in mtef_seeds().items():
        with open(os.path.join(HERE, "seeds", name), "wb") as out:
            out.write(data)
    streams = os.path.join(HERE, "..", "tests", "e2e", "mtef")
    for name in sorted(os.listdir(streams)):
        if name.endswith(".mtf"):
            shutil.copyfile(os.path.join(streams, name), os.path.join(HERE, "seeds", "mtef-" + name))
    os.makedirs(os.path.join(HERE, "image-seeds"), exist_ok=True)
    for name, data in picture_seeds().items():
        with open(os.path.join(HERE, "image-seeds", name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
