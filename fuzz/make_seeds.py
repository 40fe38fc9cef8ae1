#!/usr/bin/env python3
"""Writes the fuzzing seeds that the real documents lack into fuzz/seeds/, and the pictures of the
formats that neither the corpus nor tests/images/fixtures hold into fuzz/image-seeds/.

    fuzz/make_seeds.py

wp5-boxes.wp: a WordPerfect 5.x document with a graphics packet and boxes of every kind: pictures
from a file and from the packet with captions and labels, a text box, equations inline, displayed,
numbered and in a table box, using templates, scripts, matrices, fences and primes.

image-seeds/: pictures of the formats that neither the corpus nor the ImageMagick fixtures hold, for
the image fuzzer: Dr. Halo CUT in run-length rows with its palette, MacPaint, OKO, a CSV table,
MATLAB level 5 (uint8, and three planes of uint16) and level 4, Topol rasters in rows and in tiles,
a run-length Sun raster, XPM2, and a FITS file with an image extension.

wp6-nested.wp: a WordPerfect 6.x document whose resources hold notes, a comment inside a comment,
counters, a label, boxes of every kind (text, picture from a file and from the document, formula,
an OLE equation) with captions, and a note that holds itself; the text has a table, undo groups
(nested, invalid and valid), attributes and extended characters.

wp4-texts.wp, wp1-notes.wp: headerless WordPerfect 4.x and 1.x documents with the groups that run to
the next copy of their code (notes, comments, headers, index entries, printer commands, overstrike)
and enough fixed-length groups for detection to tell the two versions apart.

mac3-boxes.wp: a Macintosh 3.x document with a resource fork holding a picture, a figure of it, an
equation, a table with borders, notes, a header and an undone edit.

protected-*.wp: the 5.x, 4.x, 1.x and Macintosh seeds protected with the password "abc", which the
fuzzer passes (tools/wp_protect.py).

image-seeds/*.wpg: WordPerfect graphics for the image fuzzer's WPG mode (tools/fuzz puts 0xFE before
them): the two pictures of the corpus document fc-TOPOPREC.WPD cut out at their offsets (TEMPTOPO.WPG,
level 2 with groups, curves and WordPerfect 6 text), a level-1 picture with a record of every kind,
and level-2 Object Images nested inside each other.

word-equations.doc: a Word 97 document with an 8-bit and a 16-bit piece, each holding an EMBED field
whose "ObjectPool" storage holds an "Equation Native" stream (the corpus's fraction and matrix), fields
with and without separators, control characters and a footnote and a header after the body.

ole-*.ole: OLE2 compound files: streams of every kind the OLE stream reader meets (an equation, a
5.x document over 4096 bytes, an empty stream, the container's own, "WordDocument") in 512- and
4096-byte blocks, and the same archive with a big-block chain that loops, a directory that links
back to an entry, and small streams without a small-block depot.

mtef-*.mtf: MathType equations as "Equation Native" streams: the sixteen of the corpus (copied from
tests/e2e/mtef), and built ones that reach what they lack: MTEF 2 characters, every record of MTEF 3
and 5 (matrices with partition lines, piles in slots, embellishments, colours, records with a
length), and nesting far beyond the reader's depth limit. The fuzzer sends inputs that begin with
the stream header to the equation reader even when mutation broke the header's length.

markup-*: the markup readers' documents: the hand-written HTML, its DocBook book and article and the
Accent sample of tests/e2e/markup, an HTML document of the tokenizer's edge cases (entities closed and
not, comments of every opening, CDATA, raw script text, tables inside lists inside tables, a data URI)
in UTF-16 with its mark as well, a DocBook book with its declaration's encoding, and an Accent
document whose picture fields give lengths too long and none.
*.wmf, *.emf (image-seeds/, and seeds/ as documents): Windows metafiles for the metafile readers
(tools/fuzz puts 0xFC or 0xFD before the image seeds): a record of every function or type the readers
know, with plausible parameters (pens, brushes, fonts, polygons, text of every kind, bitmaps, world
transforms, paths of lines and curves); a bitmap sent in bands of one row; and records whose sizes and
counts claim far more than the file holds.

svg-*.svg (seeds/ as documents, image-seeds/ for the SVG loader after 0xFB): SVG drawings with every
element and path command, styles and class rules, definitions used before and after they come,
gradients, text with tspans and entities, pictures as data URIs; groups nested far beyond the
reader's depth limit; style sheets with keys and rules longer than their limits; and numbers out of
every range ("1e39", "nan", "-0") in every attribute.

rtf-*.rtf: RTF documents beside the corpus's: an equation object (an OLE1 header and the compound
file of the corpus's MathType equation, in hex broken into lines inside a pair), groups nested far
beyond the reader's depth limit with notes, fields and pictures at the bottom, and malformed hex
escapes, \\bin counts beyond the end and parameters beyond 32 bits.

abiword-*.abw, t602-*.602, text-*.utf8: the fixtures of tests/e2e/abiword and tests/e2e/t602 with
everything they hold, an AbiWord document of edges (spans and tables nested far beyond the limits,
an end without its start, a picture whose data comes first, another whose data holds invalid base64
and one without data, data that is no base64, unknown entities), a T602 document of edges (command
lines longer than kept, a header of every control byte, anchors left open, 141 at the end, code
table 5), and UTF-8 text without a mark holding a character beyond 16 bits, a control byte and a
byte-order mark inside.
"""
import base64
import os
import shutil
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import wp_protect  # noqa: E402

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


def mat5(m, n, element_type, data, flags=9, planes=1):
    body = struct.pack("<4I", 6, 8, flags, 0)
    body += struct.pack("<4I", 5, 12 if planes == 3 else 8, m, n)
    if planes == 3:
        body += struct.pack("<2I", 3, 0)
    body += struct.pack("<I", 1 << 16 | 1) + b"A\0\0\0"
    body += struct.pack("<2I", element_type, len(data)) + data + bytes(-len(data) % 8)
    header = b"MATLAB 5.0 MAT-file".ljust(124) + struct.pack("<H", 0x0100) + b"IM"
    return header + struct.pack("<2I", 14, len(body)) + body


def topol(width, height, file_type, compression=0, tile=(0, 0), table=0):
    return (b"TOPOL fuzzing seed  " + struct.pack("<hhHIHHH", height, width, file_type, 0, compression, 0, 0)
            + bytes(40) + struct.pack("<HHIIB", tile[0], tile[1], table, 0, 0) + bytes(423))


def fits(cards):
    text = b"".join(card.ljust(80).encode() for card in cards + ["END"])
    return text.ljust((len(text) + 2879) // 2880 * 2880)


class Wp6Document:
    """A WordPerfect 6.x document: the header, the resource index (its header entry counting itself)
    with the resources' data, and the document area."""

    def __init__(self):
        self.resources = []
        self.body = b""

    def resource(self, flags, kind, data):
        self.resources.append((flags, kind, data))
        return len(self.resources)

    def text_resource(self, text):
        return self.resource(2, 8, struct.pack("<HII", 1, 10, len(text)) + text)

    def bytes(self):
        index = 16
        count = len(self.resources) + 1
        at = index + 14 * count
        table = struct.pack("<BBH", 2, 0, count) + bytes(10)
        data = b""
        for flags, kind, payload in self.resources:
            table += struct.pack("<BB4xII", flags, kind, len(payload), at + len(data))
            data += payload
        header = b"\xFFWPC" + struct.pack("<I", at + len(data)) + bytes([1, 0x0A, 2, 1]) + struct.pack("<HH", 0, index)
        return header + table + data + self.body


def group6(code, subcode, data):
    length = struct.pack("<H", len(data) + 7)
    return bytes([code, subcode]) + length + data + length + bytes([code])


def words6(text):
    return text.replace(b" ", b"\x80")


def wide(text):
    return b"".join(struct.pack("<H", c) for c in text) + b"\0\0"


def resource_list(*numbers):
    return bytes([0x80, len(numbers)]) + b"".join(struct.pack("<H", n) for n in numbers)


def wp6_box(subcode, *resources):
    return group6(0xDF, subcode, bytes([0, len(resources)]) + b"".join(struct.pack("<H", n) for n in resources)
                  + bytes(20) + struct.pack("<H", 0))


def wp6_seed():
    doc = Wp6Document()
    style = lambda code: doc.resource(9, 0x41, struct.pack("<HHHHH", 0, 0, 4, 0, code))
    note = doc.text_resource(words6(b"A note with ") + bytes([0xF2, 0x0C, 0xF2]) + b"bold" + bytes([0xF3, 0x0C, 0xF3]))
    inner = doc.resource(0, 0x1A, b"\1" + bytes(9) + words6(b"inner remark"))
    inner_ref = doc.resource(0, 0x19, b"\1\0" + struct.pack("<H", inner))
    outer = doc.resource(0, 0x1A, b"\1" + bytes(9) + b"outer" + group6(0xD4, 0x1D, bytes(2) + struct.pack("<H", inner_ref))
                         + b"more")
    outer_ref = doc.resource(0, 0x19, b"\1\0" + struct.pack("<H", outer))
    counter = doc.resource(0, 17, bytes(38) + wide(b"Level 1"))
    label = doc.resource(0, 15, wide(b"fig_1"))
    text_box = doc.text_resource(words6(b"Boxed text"))
    caption = doc.text_resource(words6(b"Figure ") + group6(0xD4, 8, resource_list(label)))
    picture = doc.resource(0, 0x40, wide(b"a{b}~c.wpg"))
    data = doc.resource(0, 0x6F, b"\xFFWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0" + b"\x10\x02\x01\x00" * 4)
    ole = doc.resource(0, 0x70, bytes(103) + b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(64))
    embedded = doc.resource(1, 0x40, struct.pack("<HHHHH", 2, data, ole, 0, 0) + wide(b"*OLE*"))
    formula = doc.text_resource(b"x^2\x80+\x80{a}\x80OVER\x80b")
    formula_mark = doc.resource(4, 0x64, bytes(4))
    loop = len(doc.resources) + 1
    doc.text_resource(b"loop" + group6(0xD7, 0, resource_list(loop) + bytes(7)))
    body = words6(b"Notes, comments and counters. ")
    body += group6(0xD8, 0, resource_list(counter) + bytes(4) + struct.pack("<H", 3))
    body += group6(0xDB, 0, resource_list(counter)) + group6(0xDA, 0, resource_list(counter)) + b"4"
    body += group6(0xDA, 1, bytes(4)) + b"\x80" + group6(0xDA, 4, bytes(4)) + b"7" + group6(0xDA, 5, bytes(4))
    body += b"Text" + group6(0xD7, 0, resource_list(note) + bytes(7)) + b"1" + group6(0xD7, 1, bytes(4))
    body += group6(0xD4, 0x1D, bytes(2) + struct.pack("<H", outer_ref)) + words6(b" after the comment")
    body += bytes([0xF0, 0x17, 0x01, 0xF0, 0x20]) + b"\xCC"
    body += b"Kept" + bytes([0xF1, 0, 5, 0, 0xF1]) + b"undone" + bytes([0xF1, 0, 6, 0, 0xF1]) + b"deeper"
    body += bytes([0xF1, 1, 6, 0, 0xF1, 0xF1, 1, 5, 0, 0xF1, 0xF1, 2, 7, 0, 0xF1]) + b"valid" + bytes([0xF1, 3, 7, 0, 0xF1])
    body += b"\xCC" + group6(0xD4, 0x2A, b"\0" + bytes(4))
    for alignment in (0, 3, 2):
        body += group6(0xD4, 0x2C, bytes(10) + struct.pack("<I", 0) + bytes([alignment]))
    body += group6(0xD0, 0x0B, bytes(4)) + b"one" + group6(0xD0, 0x0A, bytes(4)) + b"two"
    body += group6(0xD0, 0x0A, bytes(4)) + b"three" + group6(0xD0, 0x11, bytes(4))
    body += words6(b"Boxes: ") + wp6_box(1, style(0xFFFE), text_box, caption)
    body += wp6_box(0, style(0), picture) + wp6_box(2, style(1), embedded, caption)
    body += wp6_box(1, style(0xFFFC), formula, formula_mark, caption) + wp6_box(0, style(0xFFF9), embedded)
    body += group6(0xD4, 0x29, bytes(3) + struct.pack("<HHH", ord("a"), ord("/"), 0))
    body += b"Loop" + group6(0xD7, 0, resource_list(loop) + bytes(7)) + words6(b" end.") + b"\xCC"
    doc.body = body
    return doc.bytes()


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
    ramp = bytes(range(48))
    tiles = struct.pack("<4I", 528, 532, 536, 540) + bytes(range(1, 17))
    sun = struct.pack(">8I", 0x59A66A95, 5, 3, 8, 9, 2, 0, 0) + bytes([0x80, 4, 7, 1, 0x80, 0, 2, 0x80, 5, 9])
    eps = (b"%!PS-Adobe-3.0 EPSF-3.0\n/pix 4 string def\n/cmap 6 string def\ncurrentfile cmap readhexstring\n"
           b"FF0000 0000FF\n% dimensions\n4 3 8\n[ 4 0 0 -3 0 3]\nrlecmapimage\n03 00\n80 01 81 00 01 00 01\n"
           b"2 2 8\n[ 2 0 0 -2 0 2]\n{currentfile pix readhexstring pop}\nfalse 3 colorimage\n00FF00A0B0C0\n"
           b"DisplayImage\n0 0\n4 2\n12\n4 2\n1\n1\n1\n8\n000A141E28323C46\nend\n")
    return {
        "runs.eps": eps,
        "tiles.cut": cut,
        "tiles.pal": bytes(palette),
        "strips.mac": mac,
        "ramp.oko": bytes(oko),
        "table.csv": csv,
        "matrix.mat": mat5(4, 6, 2, ramp[:24]),
        "planes.mat": mat5(2, 2, 4, ramp[:24], flags=11, planes=3),
        "level4.mat": struct.pack("<5I", 30, 3, 4, 0, 2) + b"A\0" + ramp[:24],
        "rows.ras": topol(6, 4, 1) + ramp[:24],
        "tiles.ras": topol(3, 3, 1, 2, (2, 2), 512) + tiles,
        "runs.ras": sun,
        "plain.xpm": b"! XPM2\n4 2 2 1\na c #FF0000\nb c None\nabba\nbaab\n",
        "extension.fits": fits(["SIMPLE  =                    T", "BITPIX  =                    8",
                                "NAXIS   =                    0", "EXTEND  =                    T"])
        + fits(["XTENSION= 'IMAGE   '", "BITPIX  =                   16", "NAXIS   =                    2",
                "NAXIS1  =                    3", "NAXIS2  =                    2"])
        + bytes(range(12)).ljust(2880, b"\0"),
    }


def wpg_length(n):
    if n < 0xFF:
        return bytes([n])
    if n <= 0x7FFF:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff" + struct.pack("<HH", 0x8000 | n >> 16, n & 0xFFFF)


def wpg_header(level):
    return struct.pack("<IIBBBBHH", 0x435057FF, 16, 1, 0x16, level, 0, 0, 0)


def wpg1(kind, data):
    return bytes([kind]) + wpg_length(len(data)) + data


def wpg2(kind, data, children=0):
    return bytes([4, kind]) + wpg_length(children) + wpg_length(len(data)) + data


def wpg_seeds():
    w = lambda *v: struct.pack("<%dh" % len(v), *v)
    level1 = wpg_header(1) + b"".join([
        wpg1(14, w(0, 2) + b"\x00\x00\x00\xff\x00\x00"), wpg1(1, b"\x01\x01"), wpg1(2, b"\x01\x01" + w(20)),
        wpg1(5, w(0, 0, 100, 100)), wpg1(6, w(3, 0, 0, 50, 50, 100, 0)), wpg1(7, w(10, 10, 30, 20)),
        wpg1(8, w(3, 0, 0, 50, 50, 100, 0)), wpg1(9, w(50, 50, 20, 10, 0, 0, 360) + b"\x00"),
        wpg1(19, w(0, 0, 4, 0, 0, 10, 10, 20, 10, 30, 0)), wpg1(13, w(200) + bytes(17) + b"\x01"),
        wpg1(12, w(2, 10, 10) + b"Hi"), wpg1(11, w(2, 2, 8, 75, 75) + b"\x82\x09\x00\x01"),
        wpg1(21, w(0, 0, 0, 0, 100, 100)), wpg1(20, w(-32768 | 90, 0, 0, 10, 10, 1, 1, 1, 75, 75) + b"\x81\x80"),
        wpg1(17, b"p" * 20), wpg1(27, b"q" * 70), wpg1(24, bytes(21) + b"ab\x0acd"), wpg1(16, b"")])
    inner = wpg2(21, w(-32768, 2, 0, 0, 5, 5))
    for _ in range(4):
        data = w(0) + wpg2(1, bytes(21)) + inner
        inner = wpg2(18, data)
    nested = wpg_header(2) + wpg2(1, w(1200, 1200) + b"\x00") + inner
    seeds = {"level1-every-record.wpg": level1, "nested-object-images.wpg": nested}
    document = os.path.join(HERE, "..", "..", "shared", "corpus", "wp6", "fc-TOPOPREC.WPD")
    if os.path.exists(document):
        with open(document, "rb") as f:
            data = f.read()
        seeds["topoprec-TEMPTOPO.wpg"] = data[10706:10706 + 10760]
    return seeds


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


def dib(width, height, bits=8):
    """A bitmap info header, a grey palette (up to 8 bits) and rows of rising values."""
    colours = 1 << bits if bits <= 8 else 0
    stride = (width * bits + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, stride * height, 2835, 2835, colours, 0)
    palette = b"".join(bytes([i * 255 // max(colours - 1, 1)] * 3 + [0]) for i in range(colours))
    rows = bytes((x + y) & 0xFF for y in range(height) for x in range(stride))
    return header + palette + rows


class Wmf:
    def __init__(self):
        self.records = b""

    def record(self, function, params=b"", words=None):
        if len(params) % 2:
            params += b"\0"
        size = 3 + len(params) // 2 if words is None else words
        self.records += struct.pack("<IH", size, function) + params
        return self

    def bytes(self, placeable=True):
        body = self.records + struct.pack("<IH", 3, 0)
        header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 8, 200, 0)
        if not placeable:
            return header + body
        words = [0xCDD7, 0x9AC6, 0, 0, 0, 2000, 1500, 1440, 0, 0]
        checksum = 0
        for w in words:
            checksum ^= w
        return struct.pack("<10H", *words) + struct.pack("<H", checksum) + header + body


class Emf:
    def __init__(self):
        self.records = b""
        self.count = 0

    def record(self, kind, params=b"", size=None):
        params += bytes(-len(params) % 4)
        self.records += struct.pack("<II", kind, 8 + len(params) if size is None else size) + params
        self.count += 1
        return self

    def bytes(self):
        end = struct.pack("<5I", 14, 20, 0, 16, 20)
        header = struct.pack("<II8i", 1, 88, 0, 0, 1000, 1000, 0, 0, 26458, 26458)
        header += struct.pack("<IIII", 0x464D4520, 0x10000, 88 + len(self.records) + len(end), self.count + 2)
        header += struct.pack("<HHIII4i", 8, 0, 0, 0, 0, 1000, 1000, 264, 264)
        return header + self.records + end


def metafile_seeds():
    h = lambda *v: struct.pack("<%dH" % len(v), *(x & 0xFFFF for x in v))
    i = lambda *v: struct.pack("<%dI" % len(v), *(x & 0xFFFFFFFF for x in v))
    f = lambda *v: struct.pack("<%df" % len(v), *v)
    utf16 = lambda text: text.encode("utf-16-le")
    face = lambda name, size: name.encode() + bytes(size - len(name))
    tiny = dib(4, 3)

    # Every WMF function with parameters of its shape; the unconverted ones with a few words.
    wmf = Wmf()
    wmf.record(0x0103, h(8)).record(0x020B, h(0, 0)).record(0x020C, h(1500, 2000))
    wmf.record(0x02FA, h(0, 3, 0, 0x00FF, 0)).record(0x012D, h(0))
    wmf.record(0x02FC, h(2, 0x00FF, 0x00FF, 3)).record(0x012D, h(1))
    wmf.record(0x02FB, h(-120, 0, 900, 0, 700, 0x0101, 0, 0) + b"Times New Roman\0")
    wmf.record(0x012D, h(2)).record(0x02FB, h(100, 0, 0, 0, 400, 0, 2 << 8, 0) + b"Symbol\0").record(0x012D, h(3))
    wmf.record(0x00F7, h(0x300, 2) + bytes([255, 0, 0, 0, 0, 0, 255, 0])).record(0x0234, h(4))
    wmf.record(0x0142, h(0, 0) + tiny).record(0x012D, h(5))
    for function, params in [(0x0102, h(2)), (0x0106, h(1)), (0x012E, h(6)), (0x0201, h(0, 255)),
                             (0x0209, h(0x00FF, 0)), (0x0214, h(10, 10)), (0x0213, h(400, 300)),
                             (0x0324, h(4, 0, 0, 100, 0, 100, 100, 0, 100)), (0x0325, h(3, 0, 0, 50, 50, 100, 0)),
                             (0x0538, h(2, 3, 4, 0, 0, 10, 0, 10, 10, 200, 200, 220, 200, 220, 220, 200, 220)),
                             (0x0418, h(300, 400, 100, 200)), (0x041B, h(500, 600, 400, 450)),
                             (0x061C, h(20, 20, 300, 300, 100, 100)), (0x041F, h(0, 255, 5, 5)),
                             (0x0817, h(0, 0, 100, 0, 200, 200, 0, 0)), (0x081A, h(0, 0, 100, 0, 200, 200, 0, 0)),
                             (0x0830, h(0, 0, 100, 0, 200, 200, 0, 0)),
                             (0x0521, h(5) + b"Hello\0" + h(40, 30)),
                             (0x0521, h(7) + b"a\x0ab\x0acd\0" + h(80, 30)),
                             (0x0A32, h(100, 50, 4, 0) + b"Text" + h(10, 10, 10, 10)),
                             (0x0A32, h(100, 50, 3, 6) + h(0, 0, 300, 300) + b"Box\0" + h(9, 9, 9)),
                             (0x0626, h(15, 4) + b"abcd"), (0x0626, h(0x1000, 0)),
                             (0x0F43, i(0xCC0020) + h(0, 3, 4, 0, 0, 30, 40, 700, 700) + tiny),
                             (0x0940, i(0xCC0020) + h(0, 0, 30, 40, 800, 700) + tiny),
                             (0x0B41, i(0xCC0020) + h(3, 4, 0, 0, 30, 40, 900, 700) + tiny),
                             (0x001E, b""), (0x0127, h(-1)), (0x0127, h(-1)), (0x01F0, h(0)), (0x01F0, h(77))]:
        wmf.record(function, params)
    for function in [0x0035, 0x0037, 0x004F, 0x0050, 0x0052, 0x005E, 0x00F8, 0x0104, 0x0105, 0x0107, 0x0108,
                     0x012A, 0x012B, 0x012C, 0x0139, 0x0149, 0x014C, 0x014D, 0x01F9, 0x020A, 0x020D, 0x020E,
                     0x020F, 0x0211, 0x0220, 0x0228, 0x0231, 0x02FD, 0x0410, 0x0412, 0x0415, 0x0416, 0x0419,
                     0x0429, 0x0436, 0x0548, 0x061D, 0x062F, 0x06FE, 0x06FF, 0x0922, 0x0B23, 0x0D33, 0x1000,
                     0x1001, 0x1002, 0x1017, 0x1018, 0x7777]:
        wmf.record(function, h(1, 2, 3, 4, 5, 6))
    for mode in range(1, 9):
        wmf.record(0x0103, h(mode)).record(0x0418, h(30, 40, 10, 20))

    # A bitmap in bands of one row each, top down, as printer drivers send them; then one that does not fit.
    bands = Wmf().record(0x020C, h(100, 100))
    for y in range(6):
        row = dib(8, 1, 24)
        bands.record(0x0F43, i(0xCC0020) + h(0, 1, 8, 0, 0, 1, 8, y * 10, 0) + row)
    bands.record(0x0F43, i(0xCC0020) + h(0, 1, 9, 0, 0, 1, 9, 60, 0) + dib(9, 1, 24))

    # Sizes and counts far beyond the file.
    huge = Wmf().record(0x0324, h(0x7FFF, 0, 0, 10, 10)).record(0x0538, h(2, 0x7FFF, 0x7FFF, 0, 0))
    huge.record(0x0521, h(0x7FFF) + b"ab").record(0x0A32, h(0, 0, 0x7FFF, 0) + b"xy")
    huge.record(0x00F7, h(0x300, 0x7FFF)).record(0x0F43, i(0xCC0020) + h(0, 9, 9, 0, 0, 9, 9, 0, 0)
                                                  + struct.pack("<IiiHH", 40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 24))
    huge.record(0x041B, h(1, 2, 3, 4), words=0x7FFFFFFF).record(0x041B, h(1, 2, 3, 4), words=0x80000003)

    # Every EMF type: the converted ones with parameters of their shape, the others with a few values.
    emf = Emf()
    bounds = i(0, 0, 100, 100)
    emf.record(38, i(1, 0, 2, 0, 0x0000FF)).record(37, i(1)).record(39, i(2, 0, 0x00FF00, 0)).record(37, i(2))
    emf.record(95, i(3, 0, 0, 0, 0, 0x10000, 3, 0, 0xFF0000, 0)).record(37, i(3))
    emf.record(82, i(4, -20, 0, 0, 0, 700) + bytes([1, 0, 0, 0, 0, 0, 0, 0]) + face("Arial", 64)).record(37, i(4))
    emf.record(82, i(5, 16, 0, 0, 0, 400) + bytes([0, 0, 0, 2, 0, 0, 0, 0]) + utf16("Symbol").ljust(64, b"\0"))
    emf.record(49, i(6) + h(0x300, 2) + bytes([255, 0, 0, 0, 0, 255, 0, 0])).record(48, i(6))
    for kind in (2, 3, 4, 5, 6):
        emf.record(kind, bounds + i(4, 0, 0, 50, 0, 50, 50, 0, 50))
    for kind in (85, 86, 87, 88, 89):
        emf.record(kind, bounds + i(4) + h(0, 0, 50, 0, 50, 50, 0, 50))
    emf.record(7, bounds + i(2, 5, 2, 3) + i(0, 0, 10, 10, 20, 0, 30, 30, 40))
    emf.record(8, bounds + i(2, 5, 2, 3) + i(0, 0, 10, 10, 20, 0, 30, 30, 40))
    emf.record(90, bounds + i(2, 5, 2, 3) + h(0, 0, 10, 10, 20, 0, 30, 30, 40))
    emf.record(91, bounds + i(2, 5, 2, 3) + h(0, 0, 10, 10, 20, 0, 30, 30, 40))
    for kind, params in [(15, i(5, 5, 0xFF)), (18, i(2)), (19, i(2)), (22, i(6)), (24, i(0xFF)), (25, i(0xFF00)),
                         (27, i(10, 10)), (54, i(90, 90)), (33, b""), (35, f(2, 0, 0, 2, 5, 5)),
                         (36, f(1, 0.5, 0, 1, 0, 0) + i(2)), (36, f(1, 0, 0, 1, 3, 3) + i(3)), (36, f(1, 0, 0, 1, 0, 0) + i(1)),
                         (36, f(1, 0, 0, 1, 0, 0) + i(4)), (36, f(1, 0, 0, 1, 0, 0) + i(9)), (34, i(-1)), (34, i(-1)),
                         (42, i(0, 0, 40, 30)), (43, i(10, 10, 60, 40)),
                         (84, bounds + i(1) + f(1, 1) + i(20, 20, 5, 76, 0, 0, 0, 0, 0, 0) + utf16("He\nlo")),
                         (84, bounds + i(1) + f(1, 1) + i(20, 60, 3, 76, 4, 0, 0, 90, 90, 88) + utf16("\uf061bc")
                          + i(5, 5, 5)),
                         (37, i(0x80000008)), (37, i(0x80000004)), (37, i(0x80000011)), (37, i(0x80000099)),
                         (40, i(1)), (40, i(99999))]:
        emf.record(kind, params)
    # A path of lines and curves filled, stroked and both; one abandoned.
    for finish in (62, 63, 64, 68):
        emf.record(59).record(27, i(0, 0)).record(54, i(40, 0)).record(5, bounds + i(3, 50, 10, 50, 30, 40, 40))
        emf.record(88, bounds + i(3) + h(30, 50, 10, 50, 0, 40)).record(89, bounds + i(2) + h(5, 5, 0, 10))
        emf.record(6, bounds + i(1, 2, 2)).record(61).record(27, i(60, 60)).record(54, i(70, 70)).record(60)
        emf.record(finish, bounds)
    header_size = 40 + 256 * 4
    stretch = bounds + i(10, 10, 0, 0, 4, 3, 80, header_size, 80 + header_size, len(tiny) - header_size, 0,
                         0xCC0020, 40, 30) + tiny
    emf.record(81, stretch)
    blt = bounds + i(0, 0, 20, 20, 0xCC0020, 0, 0) + f(1, 0, 0, 1, 0, 0) + i(0, 0, 0, 108, header_size,
                                                                          108 + header_size, len(tiny) - header_size)
    emf.record(77, blt + i(4, 3) + tiny)
    emf.record(114, blt + i(4, 3) + tiny)
    for kind in [9, 10, 11, 12, 13, 16, 17, 20, 21, 23, 26, 28, 29, 30, 31, 32, 41, 44, 45, 46, 47, 50, 51, 52, 53,
                 55, 56, 57, 58, 65, 66, 67, 70, 71, 72, 73, 74, 75, 76, 78, 79, 80, 83, 92, 93, 94, 96, 97, 98,
                 99, 100, 101, 102, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113, 115, 116, 118, 119, 120, 121,
                 122, 200]:
        emf.record(kind, i(1, 2, 3, 4, 5, 6))

    emf_huge = Emf().record(3, bounds + i(0x7FFFFFFF, 0, 0)).record(91, bounds + i(2, 0x7FFFFFFF, 0x40000000, 1))
    emf_huge.record(84, bounds + i(1) + f(1, 1) + i(0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0) + b"ab")
    emf_huge.record(81, bounds + i(0, 0, 0, 0, 9, 9, 80, 40, 120, 0x7FFFFFFF, 0, 0xCC0020, 9, 9)
                    + struct.pack("<IiiHH", 40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 24))
    emf_huge.record(37, i(0x7FFFFFFF)).record(38, i(0xFFFFFFF, 0, 1, 0, 0)).record(43, i(0, 0, 1, 1), size=0xFFFFFFF0)
    return {
        "every-record.wmf": wmf.bytes(),
        "every-record-plain.wmf": wmf.bytes(placeable=False),
        "bands.wmf": bands.bytes(),
        "huge-sizes.wmf": huge.bytes(),
        "every-record.emf": emf.bytes(),
        "huge-sizes.emf": emf_huge.bytes(),
    }


MARKUP_EDGES = (
    b"<!DOCTYPE html><!-- a comment with <b>tags</b> --><!--[if gte mso 9]><xml>x</xml><![endif]-->"
    b"<html lang=en-US><head><meta http-equiv=Content-Type content='text/html; charset=windows-1250'>"
    b"<title>T &amp; t</title><style>p { x: '</p>' }</style><script>if (a < b) s = '</td>';</script></head>"
    b"<body><h1>One</h1><p>R&D &amp &#233; &#xE9; &#99999999; &bogus; &nbsp;&lrm;<br/>a < b</p>"
    b"<center>c</center><hr><dl><dd>dd</dd></dl><b><i><u><s>x</s></u></i></b><big>b</big><small>s</small>"
    b"<sub>2</sub><sup>3</sup><tt>t</tt><ul><li>a<ol><li>b<table><tr><td>c<td align=right>d</table></ol></ul>"
    b"<table><tr><th align=center>h<td>x<tr><td>y<td>z<td>extra</table><![CDATA[ data ]]>"
    b"<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVQI12NgAAAAAgAB4iG8MwAAAABJRU5ErkJggg==\" width=50%>"
    b"<img src=missing.gif width=200><svg><text>t</text></svg></body></html>"
)


def markup_seeds():
    """Documents of the markup readers."""
    seeds = {"markup-edges.html": MARKUP_EDGES,
             "markup-edges-utf16.html": b"\xff\xfe" + MARKUP_EDGES.decode("latin-1").encode("utf-16-le")}
    seeds["markup-encoding.dbk"] = (
        b"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<!DOCTYPE book>\n<book><title>B</title>"
        b"<chapter><title>C \xb9</title><para>p &eacute; &#233; &apos;</para><sect1><title>S</title>"
        b"<orderedlist><listitem><para>1</para></listitem></orderedlist><itemizedlist><listitem>i</listitem>"
        b"</itemizedlist></sect1></chapter></book>")
    seeds["markup-fields.acc"] = (
        b"<VER Accent Software International 1.2>\r\n<LANG 0x4F1B4A00>\xe0<LANG 0>\xe0<B>b<B /B>&amp;"
        b"<FLD GRAPHIC BMP 4>\r\nBMxx<FLD GRAPHIC>\ntext<FLD GRAPHIC WMF 4000000000>\nend")
    markup = os.path.join(HERE, "..", "tests", "e2e", "markup")
    for name in ("structure.html", "structure.book.dbk", "structure.article.dbk", "sample.acc"):
        with open(os.path.join(markup, name), "rb") as source:
            seeds["markup-" + name] = source.read()
    return seeds


def rtf_seeds():
    """RTF documents that reach what the corpus's do not."""
    seeds = {}
    corpus = os.path.join(HERE, "..", "..", "shared", "corpus", "mtef", "jure-mathtype-mt3-frac.bin")
    if os.path.exists(corpus):
        with open(corpus, "rb") as f:
            equation = f.read()
        header = struct.pack("<III", 0x501, 2, 11) + b"Equation.3\0" + struct.pack("<III", 0, 0, len(equation))
        digits = (header + equation).hex()
        lines = "\r\n".join(digits[i:i + 71] for i in range(0, len(digits), 71))
        seeds["rtf-equation.rtf"] = (b"{\\rtf1\\ansi before {\\object\\objemb{\\*\\objclass Equation.3}{\\*\\objdata "
                                     + lines.encode() + b"}{\\result shown}} after\\par}")
    inner = (b"{\\footnote note {\\field{\\*\\fldinst PAGEREF x}{\\fldrslt 1}}}{\\*\\bkmkstart x}"
             b"{\\pict\\pngblip 89504e47}{\\xe {entry}}\\trowd\\cellx100 a\\cell\\row")
    seeds["rtf-deep-nest.rtf"] = b"{\\rtf1 " + b"{\\b " * 5000 + inner + b"}" * 5000 + b"{\\i " * 100 + inner + b"}" * 100 + b"}"
    seeds["rtf-bad-escapes.rtf"] = (b"{\\rtf1\\ansi a\\'zz b\\'4} c\\'\\par \\u99999999999 \\uc99 \\u8364 x"
                                    b"\\f2000000000 \\cf2000000000 {\\pict\\wmetafile8 0\r\n1 \\bin999999 }")
    return seeds


def text_seeds():
    """AbiWord, T602 and Unicode text documents."""
    seeds = {}
    for folder, extension, prefix in (("abiword", ".abw", "abiword-"), ("t602", ".602", "t602-")):
        fixtures = os.path.join(HERE, "..", "tests", "e2e", folder)
        for name in ("features" + extension,) if folder == "abiword" else sorted(os.listdir(fixtures)):
            if name.endswith(extension):
                with open(os.path.join(fixtures, name), "rb") as source:
                    seeds[prefix + name] = source.read()
    pixel = b"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"
    seeds["abiword-edges.abw"] = (
        b"<?xml version=\"1.0\"?>\n<!DOCTYPE abiword>\n<abiword>\n<data><d name=\"first\" mime-type=\"image/png\" "
        b"base64=\"yes\">" + pixel + b"</d></data>\n<section props=\"columns:3\"><p>a</c></c> &unknown; &#99999999;"
        + b"<c props=\"font-weight:bold\">" * 100 + b"deep" + b"</c>" * 99 + b"</p>"
        + b"<table><cell props=\"left-attach:0; right-attach:9; top-attach:0\">" * 40 + b"<p>cell</p>"
        + b"</cell></table>" * 30 + b"<p><image dataid=\"first\"/><image dataid=\"bad\" props=\"width:1in\"/>"
        b"<image dataid=\"none\"/><image dataid=\"raw\"/><frame strux-image-dataid=\"../x\"/></p></section>"
        b"<section type=\"footer\"><p>f <field type=\"page_number\"/></p>\n<data><d name=\"bad\" "
        b"mime-type=\"image/gif\" base64=\"yes\">R0l!GOD\x01lh==AQ</d><d name=\"raw\" mime-type=\"image/svg+xml\">"
        b"<svg/></d><d name=\"open\" base64=\"yes\">QUJD")
    # Notes inside notes, cells and list items, lists deeper than LaTeX nests with parents unknown or
    # circular, many list definitions, the first and last pages' headers, a note left open.
    seeds["abiword-notes-lists.abw"] = (
        b"<?xml version=\"1.0\"?>\n<!DOCTYPE abiword>\n<abiword>\n<lists>"
        + b"".join(b"<l id=\"%d\" parentid=\"%d\" type=\"%d\"/>" % (i, i - 1, i % 20) for i in range(1, 40))
        + b"</lists><section><p listid=\"1\">a<foot><p>n" + b"<foot><p>m" * 30 + b"</p></foot>" * 30
        + b"</p></foot></p>"
        + b"".join(b"<p listid=\"%d\" parentid=\"%d\">L%d<endnote><p>e</p></endnote></p>" % (i, i - 1, i) for i in range(2, 9))
        + b"<p listid=\"3\" parentid=\"9\">back</p><p listid=\"9\" parentid=\"3\">loop</p>"
        b"<table><cell props=\"left-attach:0; top-attach:0\"><p listid=\"1\">c<foot><table><cell><p>t</p>"
        b"</cell></table></foot></p></cell></table><p>after</p></section>"
        b"<section type=\"header-first\"><p>first<foot><p>hn</p></foot></p></section>"
        b"<section type=\"footer-last\"><p listid=\"1\">last</p></section><p>x<endnote><p>open")
    seeds["t602-edges.602"] = (
        b"@CT 0\r\n@LM 1\r\n@RM 78\r\n@HE " + b"x" * 3000 + b" #\r\n@FO \x02\x04\x0f\x10\x13\x14\x16\x1d{#a{!b\x8d#\r\n"
        + b"." + b"Q" * 40 + b" " + b"y" * 2000 + b"\r\n.PI ,,,,\r\n.PI p.bmp,1,2,3,99999999999,5\r\n{#open "
        b"\x02bold\r\n@CT 5\r\n\x87\x8d")
    seeds["text-edges.utf8"] = b"caf\xc3\xa9 \xf0\x9f\x98\x80\r\nctrl \x01 \xef\xbb\xbf mark\n\tend\r"
    return seeds


def compound_file(streams, shift=9, damage=None):
    """An OLE2 compound file: the streams (name, bytes) under the root, chained through their right
    links; small streams in the small-block stream. An entry (name, bytes, kind, parent) is a stream
    (kind 2) or a storage (kind 1) below the entry of that index (0 the root, 1 the first entry).
    damage(file, layout) may break it afterwards."""
    streams = [entry if len(entry) == 4 else (entry[0], entry[1], 2, 0) for entry in streams]
    size = 1 << shift
    end, free = 0xFFFFFFFE, 0xFFFFFFFF
    mini, mini_fat, big = b"", [], []
    starts = {}
    for index, (name, data, _, _) in enumerate(streams, 1):
        if 0 < len(data) < 4096:
            starts[index] = len(mini) // 64
            count = (len(data) + 63) // 64
            mini_fat += [starts[index] + k + 1 if k + 1 < count else end for k in range(count)]
            mini += data.ljust(count * 64, b"\0")
        elif len(data) >= 4096:
            big.append(index)
    sectors = []  # (purpose, data) in file order; sector 0 is the depot
    fat = [0xFFFFFFFD]

    def chain(data):
        count = (len(data) + size - 1) // size
        first = len(fat)
        for k in range(count):
            fat.append(first + k + 1 if k + 1 < count else end)
            sectors.append(data[k * size:(k + 1) * size].ljust(size, b"\0"))
        return first if count else end

    entries = [("Root Entry", 5, 0)] + [(name, kind, len(data)) for name, data, kind, _ in streams]
    children = {}
    for index, (_, _, _, parent) in enumerate(streams, 1):
        children.setdefault(parent, []).append(index)
    rights, childs = {}, {}
    for parent, indices in children.items():
        childs[parent] = indices[0]
        for left, right_index in zip(indices, indices[1:]):
            rights[left] = right_index
    directory = b""
    for index, (name, kind, length) in enumerate(entries):
        encoded = name.encode("latin-1").decode("latin-1").encode("utf-16-le") + b"\0\0"
        right = rights.get(index, free)
        child = childs.get(index, free)
        directory += struct.pack("<64sHBB3I16s4x16sII4x", encoded, len(encoded), kind, 1, free, right, child,
                                 b"", b"", 0, length)
    layout = {"directory": chain(directory)}
    layout["mini_fat"] = chain(b"".join(struct.pack("<I", n) for n in mini_fat)) if mini_fat else end
    root_start = chain(mini)
    for index in big:
        starts[index] = chain(streams[index - 1][1])
    assert len(fat) <= size // 4
    starts[0] = root_start
    directory = bytearray(directory)
    for index, start in starts.items():
        struct.pack_into("<II", directory, index * 128 + 116, start, len(mini) if index == 0 else len(streams[index - 1][1]))
    sectors[layout["directory"] - 1] = bytes(directory[:size]).ljust(size, b"\0")
    for k in range(1, (len(directory) + size - 1) // size):
        sectors[layout["directory"] - 1 + k] = bytes(directory[k * size:(k + 1) * size]).ljust(size, b"\0")
    header = struct.pack("<8s16sHHHHH6x9I", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", b"", 0x3E,
                         4 if shift == 12 else 3, 0xFFFE, shift, 6, 0, 1, layout["directory"], 0, 4096,
                         layout["mini_fat"], 1 if mini_fat else 0, end, 0)
    header += struct.pack("<I", 0) + struct.pack("<108I", *([free] * 108))  # the depot is block 0
    fat_sector = b"".join(struct.pack("<I", n) for n in fat).ljust(size, b"\xff")
    layout["starts"] = starts
    file = bytearray(header.ljust(size, b"\0") + fat_sector + b"".join(sectors))
    if damage:
        damage(file, layout, size)
    return bytes(file)


def word_document(pieces, stories=()):
    """A Word 97 "WordDocument" stream and its "1Table": the pieces (text, eight_bit) one after
    another from 0x800, a piece table and no formatting; the stories after the body take their
    lengths from the end of the text."""
    main = bytearray(0x800)
    positions, descriptors, cp = b"", b"", 0
    for text, eight_bit in pieces:
        positions += struct.pack("<I", cp)
        fc = len(main)
        descriptors += struct.pack("<HIH", 0, fc * 2 | 0x40000000 if eight_bit else fc, 0)
        main += text.encode("cp1252") if eight_bit else text.encode("utf-16-le")
        cp += len(text)
    plc = positions + struct.pack("<I", cp) + descriptors
    clx = b"\x02" + struct.pack("<I", len(plc)) + plc
    struct.pack_into("<HH", main, 0, 0xA5EC, 193)
    struct.pack_into("<H", main, 10, 0x0200)
    struct.pack_into("<II", main, 24, 0x800, len(main))
    struct.pack_into("<H", main, 32, 14)
    struct.pack_into("<HI", main, 62, 22, len(main))
    struct.pack_into("<I", main, 76, cp - sum(stories))
    for i, length in enumerate(stories):
        struct.pack_into("<I", main, 80 + 4 * i, length)
    struct.pack_into("<H", main, 152, 93)
    struct.pack_into("<II", main, 154 + 8 * 33, 0, len(clx))
    return [("WordDocument", bytes(main)), ("1Table", clx)]


def word_seeds():
    """Word 97 documents with equation objects: an 8-bit and a 16-bit piece, each holding an EMBED
    field whose storage in "ObjectPool" holds an "Equation Native" stream (a fraction and a matrix
    of the corpus); fields with and without separators, control characters and the stories after
    the body."""
    streams = os.path.join(HERE, "..", "tests", "e2e", "mtef")
    equations = []
    for name in ("jure-mathtype-mt3-frac.mtf", "jure-mathtype-mt5-matrix.mtf"):
        with open(os.path.join(streams, name), "rb") as f:
            equations.append(f.read())
    field = "\x13 EMBED Equation.3 \x14\x01\x15"
    pieces = [("One " + field + " caf\xe9 \x07\t\x0b\x1e\x1f\xa0 \x13 XE \"x\" \x15\r", True),
              (field + " \u0416\u0443\u043a \x13 PAGE \x141\x15\x0c\rnote\rhead\r", False)]
    entries = word_document(pieces, stories=(5, 5))
    entries += [("ObjectPool", b"", 1, 0), ("_1", b"", 1, 3), ("Equation Native", equations[0], 2, 4),
                ("_2", b"", 1, 3), ("Equation Native", equations[1], 2, 6)]
    return {"word-equations.doc": compound_file(entries)}


def ole_seeds():
    """Compound files: streams of every kind the reader meets, and the damage the archive refuses."""
    with open(os.path.join(HERE, "..", "tests", "e2e", "mtef", "jure-mathtype-mt5-matrix.mtf"), "rb") as f:
        equation = f.read()
    wp5 = b"\xffWPC\x10\0\0\0\x01\x0a\0\x01\0\0\0\0" + b"A stream of text.\n" * 300
    streams = [("\x01CompObj", b"\x01\0\xfe\xff" + b"\0" * 60), ("Equation Native", equation),
               ("Document", wp5), ("empty", b""), ("\x05SummaryInformation", b"\xfe\xff" + b"\0" * 46),
               ("WordDocument", b"\xec\xa5" + b"\0" * 600)]

    def fat_offset(size, block):
        return size + 4 * block

    def loop_big(file, layout, size):
        start = layout["starts"][3]
        struct.pack_into("<I", file, fat_offset(size, start + 1), start)

    def loop_directory(file, layout, size):
        # Entry 1's right-hand link names entry 1 itself.
        struct.pack_into("<I", file, (layout["directory"] + 1) * size + 128 + 72, 1)

    def no_small_depot(file, layout, size):
        struct.pack_into("<I", file, 60, 0xFFFFFFFE)

    return {
        **word_seeds(),
        "ole-streams.ole": compound_file(streams),
        "ole-4096.ole": compound_file(streams, shift=12),
        "ole-big-chain-loops.ole": compound_file(streams, damage=loop_big),
        "ole-directory-loops.ole": compound_file(streams, damage=loop_directory),
        "ole-no-small-depot.ole": compound_file(streams, damage=no_small_depot),
    }


def svg_seeds():
    """SVG drawings for the SVG reader (documents) and its loader (image seeds)."""
    png = b"\x89PNG\r\n\x1a\n"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png += chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"\x00\x00\xff\x00\xff\x00")) + chunk(b"IEND", b"")
    uri = b"data:image/png;base64," + base64.b64encode(png)
    inner = b"data:image/svg+xml;base64," + base64.b64encode(b"<svg><circle r='3' fill='red'/></svg>")
    every = b"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 300 200" fill="none" stroke="black">
<style>.a, .b { fill: red; stroke-width: 2px } .c{stroke:rgb(10%,20,300)} rect.d{fill:blue}</style>
<style><![CDATA[.e{fill:#abc}]]></style>
<use xlink:href="#later" x="5" y="5"/>
<path d="M0 0 L 10 10" fill="url(#grad)"/>
<defs><linearGradient id="grad"><stop offset="0" stop-color="#f00"/><stop style="stop-color:blue"/></linearGradient>
<radialGradient id="rad" xlink:href="#grad"/><clipPath id="clip"><rect width="10" height="10"/></clipPath>
<g id="later"><circle r="4" class="a"/><use xlink:href="#later"/></g><symbol id="sym"><rect width="3" height="3"/></symbol></defs>
<rect x="1" y="2" width="30" height="20" rx="3" class="a e" style="stroke:green;fill:none"/>
<rect width="5mm" height="1cm" transform="rotate(30) skewX(10) translate(5)"/>
<circle cx="40" cy="40" r="10" class="b c" transform="scale(2,1)"/><ellipse cx="60" cy="40" rx="10" ry="4" transform="matrix(1 1 0 1 0 0)"/>
<line x1="0" y1="0" x2="100" y2="100" stroke-linecap="round" stroke-linejoin="bevel"/><polyline points="0,0 10,5 20,0 30" fill="yellow"/>
<polygon points="50,50 60,70 40,70" fill="#0f0" stroke="none" transform="translateX(3) translateY(4) scaleX(2) scaleY(1)"/>
<g transform="translate(100 0)" fill="purple"><a xlink:href="x"><path d="M0 0 H 10 V 10 h -5 v -5 C 1 2 3 4 5 6 c 1 2 3 4 5 6 S 7 8 9 10 s 1 2 3 4 Q 1 2 3 4 q 1 2 3 4 T 5 6 t 7 8 A 5 5 30 1 0 20 20 a 5 3 0 0110 10 Z m 5 5 l 1 1 z"/></a></g>
<path d="m 1 1 2 2 B 3 3 Z 4 4 L nan 5 E 1"/><use xlink:href="#sym" transform="scale(3)"/>
<text x="10" y="150" font-size="12" text-anchor="middle">caf\xc3\xa9 &amp; &#x263A; &#38;<tspan fill="red" dy="5">span</tspan><tspan x="50" y="160">x<tspan>y</tspan></tspan>
line
two</text><text transform="rotate(-90)" style="font-size:20px;fill:navy;font-weight:bold">T</text>
<image x="200" y="100" width="40" height="30" xlink:href='""" + uri + b"""'/>
<image width="10" height="10" href='""" + inner + b"""'/><image xlink:href="missing.png"/><image src="data:image/png;base64,AAAA"/>
<svg x="10" y="10" width="50" height="20" viewBox="0 0 10 10" preserveAspectRatio="xMaxYMin slice" opacity="0.5"><path d="M0 0h9v9h-9z M3 3h3v3h-3z" fill-rule="evenodd" fill-opacity="50%" stroke-opacity="0"/>
<use xlink:href="#sym" fill="red" stroke="blue"/><svg viewBox="0 0 0 0" width="-1"/><svg><svg></svg></svg></svg>
</defs>
</svg>
"""
    deep = b"<svg>" + b"<g transform='translate(1)'><a><text>" * 400 + b"<rect width='1' height='1'/>" + b"</text></a></g>" * 400
    deep += b"<defs>" * 300 + b"<g id='x'><rect width='1' height='1'/></g>" + b"</defs>" * 300 + b"<use xlink:href='#x'/></svg>"
    long_style = (b"<svg><style>." + b"k" * 3000 + b"{fill:red}.ok{" + b"fill:blue;" * 10000 + b"}.{}{.x}</style>"
                  b"<rect class='ok' width='1' height='1'/><style>.unclosed{fill:red</style></svg>")
    numbers = b"<svg viewBox='nan nan 1e39 -0'>"
    for value in (b"1e39", b"nan", b"-0", b"-1e39", b"1e-45", b"99999999999999999999"):
        numbers += (b"<rect x='%s' y='%s' width='%s' height='%s' rx='%s' stroke-width='%s' transform='scale(%s) rotate(%s)'/>"
                    % ((value,) * 8))
        numbers += b"<circle r='%s' cx='%s'/><path d='M%s %s A %s %s %s 1 1 %s %s'/>" % ((value,) * 9)
        numbers += b"<text x='%s' font-size='%s'>n</text><use xlink:href='#u' x='%s'/>" % ((value,) * 3)
    numbers += b"<defs><circle id='u' r='1'/></defs></svg>"
    return {"svg-every-element.svg": every, "svg-deep.svg": deep, "svg-long-style.svg": long_style,
            "svg-numbers.svg": numbers}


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
    with open(os.path.join(HERE, "seeds", "wp6-nested.wp"), "wb") as out:
        out.write(wp6_seed())
    for name, data in (("wp4-texts.wp", wp4_seed()), ("wp1-notes.wp", wp1_seed()), ("mac3-boxes.wp", mac3_seed())):
        with open(os.path.join(HERE, "seeds", name), "wb") as out:
            out.write(data)
    # The same documents protected with the password the fuzzer gives ("abc"), so that mutations reach
    # the front ends and, through the deciphered copy, the plain readers.
    for kind, name in (("wp5", "wp5-boxes.wp"), ("wp4", "wp4-texts.wp"), ("wp1", "wp1-notes.wp"),
                       ("mac3", "mac3-boxes.wp")):
        with open(os.path.join(HERE, "seeds", name), "rb") as plain:
            data = wp_protect.protect(kind, plain.read(), "abc")
        with open(os.path.join(HERE, "seeds", "protected-" + name), "wb") as out:
            out.write(data)
    for name, data in {**ole_seeds(), **mtef_seeds(), **markup_seeds(), **rtf_seeds(), **text_seeds(), **svg_seeds()}.items():
        with open(os.path.join(HERE, "seeds", name), "wb") as out:
            out.write(data)
    streams = os.path.join(HERE, "..", "tests", "e2e", "mtef")
    for name in sorted(os.listdir(streams)):
        if name.endswith(".mtf"):
            shutil.copyfile(os.path.join(streams, name), os.path.join(HERE, "seeds", "mtef-" + name))
    os.makedirs(os.path.join(HERE, "image-seeds"), exist_ok=True)
    for name, data in {**picture_seeds(), **wpg_seeds(), **metafile_seeds(), **svg_seeds()}.items():
        with open(os.path.join(HERE, "image-seeds", name), "wb") as out:
            out.write(data)
    # The metafiles as documents too, for the conversion fuzzer.
    for name, data in metafile_seeds().items():
        if name.startswith("every-record"):
            with open(os.path.join(HERE, "seeds", "metafile-" + name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
