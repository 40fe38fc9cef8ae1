#!/usr/bin/env python3
"""Writes an AbiWord document of about the given size for bench/readers.sh, laid out as AbiWord
writes one: the comments at its top, one section of text (paragraphs with bold, italic and
underlined spans, a footnote every fifth, a two-column table every twenty and a numbered list
every fifty), then the header and the footer sections, then the data of the two pictures the first
paragraph shows (a small PNG in base64).

    bench/gen_abw.py OUTPUT MEGABYTES
"""
import base64
import struct
import sys
import zlib

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
         "labore et dolore magna aliqua").split()

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE abiword PUBLIC "-//ABISOURCE//DTD AWML 1.0 Strict//EN" "http://www.abisource.com/awml.dtd">
<abiword template="false" xmlns="http://www.abisource.com/awml.dtd" fileformat="1.1" version="3.0.5" \
xml:space="preserve" props="dom-dir:ltr; lang:en-US">
<!-- ======================================================================== -->
<!-- This file is an AbiWord document.                                        -->
<!-- AbiWord is a free, Open Source word processor.                           -->
<!-- More information about AbiWord is available at http://www.abisource.com/ -->
<!-- You should not edit this file by hand.                                   -->
<!-- ======================================================================== -->

<metadata>
<m key="dc.format">application/x-abiword</m>
<m key="abiword.generator">AbiWord</m>
</metadata>
<lists>
<l id="1" parentid="0" type="0" start-value="1" list-delim="%L." list-decimal="."/>
</lists>
<section xid="1" props="page-margin-left:1in; page-margin-right:1in; columns:1" header="7" footer="8">
<p props="text-align:left"><image dataid="pic1" props="width:1.0in; height:0.5in"/> and \
<image dataid="pic2" props="width:1.0in; height:0.5in"/></p>
"""

TAIL = """</section>
<section type="header" id="7">
<p props="text-align:center"><c props="font-style:italic">Bench document</c></p>
</section>
<section type="footer" id="8">
<p props="text-align:center"><field type="page_number"></field></p>
</section>
<data>
"""


def png():
    """A 16 x 8 grey ramp."""
    rows = b"".join(b"\0" + bytes(range(0, 256, 16)) for _ in range(8))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 8, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def paragraph(n):
    words = [WORDS[(n + i) % len(WORDS)] for i in range(60)]
    text = (" ".join(words[:5]) + ' <c props="font-weight:bold">' + " ".join(words[5:9]) + "</c> "
            + " ".join(words[9:20]) + ' <c props="font-style:italic">' + " ".join(words[20:26]) + " &amp; &lt;&gt;</c> "
            + " ".join(words[26:40]) + ' <c props="text-decoration:underline">' + " ".join(words[40:44]) + "</c> "
            + " ".join(words[44:]))
    if n % 5 == 4:
        text += ('<c props="text-position:superscript"><field type="footnote_ref" footnote-id="%d"/></c>'
                 '<foot footnote-id="%d"><p><field type="footnote_anchor" footnote-id="%d"/>Note %d.</p></foot>'
                 % (n, n, n, n))
    return '<p props="text-align:justify">' + text + "</p>\n"


def table(n):
    rows = "".join('<cell props="left-attach:%d; right-attach:%d; top-attach:%d; bot-attach:%d">'
                   "<p>cell %d.%d</p></cell>\n" % (c, c + 1, r, r + 1, n, r * 2 + c)
                   for r in range(4) for c in range(2))
    return '<table props="table-column-props:2.0in/3.0in/">\n' + rows + "</table>\n"


def numbered(n):
    return "".join('<p listid="1" parentid="0" props="list-style:Numbered List">item %d.%d</p>\n' % (n, i)
                   for i in range(4))


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * (1 << 20))
    data = base64.b64encode(png()).decode()
    tail = TAIL + "".join('<d name="%s" mime-type="image/png" base64="yes">\n%s\n</d>\n' % (name, data)
                          for name in ("pic1", "pic2")) + "</data>\n</abiword>\n"
    parts = [HEAD]
    size = len(HEAD) + len(tail)
    n = 0
    while size < target:
        block = paragraph(n)
        if n % 20 == 19:
            block += table(n)
        if n % 50 == 49:
            block += numbered(n)
        parts.append(block)
        size += len(block)
        n += 1
    parts.append(tail)
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


main()
