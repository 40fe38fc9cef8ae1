#!/usr/bin/env python3
"""Writes the fuzzing seeds that the real documents lack into fuzz/seeds/, and the pictures of the
formats that neither the corpus nor tests/images/fixtures hold into fuzz/image-seeds/.

    fuzz/make_seeds.py

wp5-boxes.wp: a WordPerfect 5.x document with a graphics packet and boxes of every kind: pictures
from a file and from the packet with captions and labels, a text box, equations inline, displayed,
numbered and in a table box, using templates, scripts, matrices, fences and primes.

wp4-texts.wp, wp1-notes.wp: headerless WordPerfect 4.x and 1.x documents with the groups that run to
the next copy of their code (notes, comments, headers, index entries, printer commands, overstrike)
and enough fixed-length groups for detection to tell the two versions apart.

mac3-boxes.wp: a Macintosh 3.x document with a resource fork holding a picture, a figure of it, an
equation, a table with borders, notes, a header and an undone edit.
"""
import os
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


def old_group(code, data):
    return bytes([code]) + data + bytes([code])


def wp4_seed():
    """Three groups both versions size alike, one that only 4.x sizes so, and the nested texts."""
    body = old_group(0xC1, b"\x02\x02") * 3 + old_group(0xC0, b"\x00\x0a\x00\x4a") + b"Title\x0a"
    body += b"\x9dBold\x9c and \xb2italic\xb3 x\xbc2 y\xbd3 \xe1\x17\xe1\x0a"
    body += b"Note\xe2\x01\x01\x02\xff\x00\x00in a \x9dnote\x9c\xe2 and end\xe2\x02\x01\xff\x00\x00last\xe2\x0a"
    body += b"Old\xd2\x00\x00\x00\x00\x00footnote\xd2 \xf2\x00\x00\x00\x00a\x0acomment\xf2\x0a"
    body += b"\xd1\x04\x00\x00\x00\x00\x00Header text\xff\x00\x04\xd1Body\xeaa_b{c}\xea \xdf\x00PCL\xdf a\x99/\x0a"
    body += old_group(0xF1, bytes(51) + bytes([0x91, 0x11, 0x11]) + bytes(50)) + b"Tabs\x09here\x0a"
    body += old_group(0xF3, bytes(49) + b"\x03" + bytes(48)) + b"\x87Columns\x0a\x88"
    body += b"\xed\x00\x00Short\x00Long\x00\xed" + old_group(0xDA, b"\x00\x01") + b"\x94double\x95\x0a"
    return body


def wp1_seed():
    body = old_group(0xC1, b"\x02\x02") * 3 + old_group(0xC0, bytes(8)) + b"Text\x0a"
    body += b"x\xe2\x00\x00\x00\x09\x02\x8dnote\x00\x00\x00\x09\xe2 y\xe2\x00\x00\x00\x00\x01\x8dfoot\xe2\x0a"
    body += b"a\xc9tabs\x01\xc9b \x87Two\x0a\x88\x94under\x95 \xe1\x17\xe1" + old_group(0xFB, b"\x00\x01") + b"\x0a"
    return body


def mac3_group(code, subcode, data):
    length = struct.pack(">H", len(data) + 4)
    return bytes([code, subcode]) + length + data + length + bytes([subcode, code])


def mac3_seed():
    picture = b"\xffWPC" + bytes(12) + b"\x10\x02\x01\x00" * 4
    data = struct.pack(">I", len(picture)) + picture
    reference = struct.pack(">HHII", 7, 0xFFFF, 0, 0)
    fork_map = bytes(24) + struct.pack(">HH", 28, 0) + struct.pack(">H", 0) + b"PICT" + struct.pack(">HH", 0, 10)
    fork_map += reference
    fork = struct.pack(">IIII", 16, 16 + len(data), len(data), len(fork_map)) + data + fork_map

    def box(kind, placement, resource, caption, equation=b"", rotation=0):
        fields = bytearray(78)
        fields[14:16] = struct.pack(">H", placement << 8)
        fields[36:38] = struct.pack(">H", rotation)
        fields[50:52] = struct.pack(">H", resource)
        fields[77] = 1
        fields += bytes(8) + struct.pack(">H", len(caption)) + caption
        fields += struct.pack(">H", len(equation)) + equation
        return mac3_group(0xDA, kind, bytes(fields))

    def table(columns):
        head = bytes(8) + bytes([1, 1, 0, 7]) + bytes(24) + bytes([0, 0, 0, 1]) + bytes(31) + b"\x01" + bytes(23)
        return mac3_group(0xE2, 1, head + bytes([columns]) + bytes(12 * columns))

    hrt = mac3_group(0xDC, 2, b"")
    body = b"Macintosh \xc3\x00\x01\xc3bold\xc3\x00\x80\xc3 \xc0\x8a\x01\x1f\xc0 text" + hrt
    body += b"A figure " + box(0, 0, 7, b"The \xc3\x01\x01\xc3picture\xc3\x01\x80\xc3", rotation=0x805A) + b" after" + hrt
    body += b"Inline " + box(4, 2, 0, b"", b"x OVER y") + b" and displayed " + box(4, 0, 0, b"E", b"SQRT {a^2}") + hrt
    body += table(2) + b"a" + mac3_group(0xDC, 22, b"") + b"b" + mac3_group(0xDC, 24, b"") + b"c"
    body += mac3_group(0xDC, 22, b"") + b"d" + mac3_group(0xDC, 26, b"") + hrt
    body += b"Note" + mac3_group(0xD6, 0, bytes(25) + struct.pack(">HH", 0, 1) + bytes(6) + b"foot\x0anote")
    body += b" end" + mac3_group(0xD6, 1, bytes(27) + struct.pack(">H", 0) + b"endnote") + hrt
    body += mac3_group(0xD5, 0, bytes(14) + struct.pack(">H", 0) + b"\x01" + bytes(6) + b"Header") + b"Kept "
    body += b"\xcd\x00\x05\x00\x00\x00\x00\x00\xcdundone\xcd\x01\x05\x00\x00\x00\x00\x00\xcd text" + hrt
    header = b"\xffWPC" + struct.pack("<I", 16 + len(fork)) + bytes([1, 0x2C, 3, 0]) + bytes(4)
    return header + fork + body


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
    for name, data in (("wp4-texts.wp", wp4_seed()), ("wp1-notes.wp", wp1_seed()), ("mac3-boxes.wp", mac3_seed())):
        with open(os.path.join(HERE, "seeds", name), "wb") as out:
            out.write(data)
    os.makedirs(os.path.join(HERE, "image-seeds"), exist_ok=True)
    for name, data in picture_seeds().items():
        with open(os.path.join(HERE, "image-seeds", name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
