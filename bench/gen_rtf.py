#!/usr/bin/env python3
"""Writes an RTF document of about MEGABYTES MB for the benchmark:

    bench/gen_rtf.py OUTPUT MEGABYTES

Paragraphs with bold and italic groups, hex-escaped accented letters, \\u characters with their
substitutes, a footnote each, a two-column table row every ten paragraphs and a small PNG picture
in hex every fifty."""
import sys
import zlib
import struct


def png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes((x * 16) % 256 for x in range(16 * 3)) for _ in range(16))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    output, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * 1024 * 1024)
    picture = png().hex()
    picture = "\n".join(picture[i:i + 128] for i in range(0, len(picture), 128))
    head = (b"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
            b"{\\f1\\fswiss\\fcharset238 Arial CE;}}{\\colortbl;\\red255\\green0\\blue0;}\n")
    with open(output, "wb") as out:
        out.write(head)
        written = len(head)
        n = 0
        while written < target:
            n += 1
            para = (f"\\pard\\plain Paragraph {n} with {{\\b bold}} and {{\\i italic \\cf1 red}} words, "
                    f"caf\\'e9 na\\'efve \\u8364? \\u955? {{\\f1 \\'e8\\'ed\\'b9}} and more plain text to fill "
                    f"the line{{\\footnote\\pard\\plain Note {n}.}}.\\par\n")
            if n % 10 == 0:
                para += (f"\\trowd\\cellx3000\\cellx6000\\pard\\intbl cell {n}a\\cell cell {n}b\\cell\\row"
                         f"\\pard\n")
            if n % 50 == 0:
                para += f"{{\\pict\\pngblip\\picw16\\pich16\n{picture}}}\\par\n"
            data = para.encode()
            out.write(data)
            written += len(data)
        out.write(b"}\n")


if __name__ == "__main__":
    main()
