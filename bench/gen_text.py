#!/usr/bin/env python3
"""Writes a plain-text document of about the given size for bench/abw.sh: Czech paragraphs of lines
ending in CR LF, an empty line between paragraphs. As T602 (control lines, Kamenický, bold and italic
toggles, a 141 LF soft return in each paragraph, a centred heading every fifty paragraphs), as UTF-8
without a byte-order mark, or as UTF-16 in either byte order with its mark.

    bench/gen_text.py OUTPUT MEGABYTES t602|utf8|utf16le|utf16be
"""
import sys

WORDS = ("Příliš žluťoučký kůň úpěl ďábelské ódy když se na něj lidé dívali z okna domu na náměstí "
         "lorem ipsum dolor sit amet").split()


def paragraph(n, t602):
    lines = []
    for line in range(4):
        words = [WORDS[(n + line * 7 + i) % len(WORDS)] for i in range(12)]
        if t602 and line == 1:
            words[3] = "\x02" + words[3] + "\x02"
            words[7] = "\x04" + words[7] + "\x04"
        lines.append(" ".join(words))
    if t602:
        return lines[0] + "\x8d\n" + "\r\n".join(lines[1:]) + "\r\n\r\n"
    return "\r\n".join(lines) + "\r\n\r\n"


def main():
    output, megabytes, kind = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    target = int(megabytes * 1024 * 1024)
    t602 = kind == "t602"
    encoding = {"t602": "cp852", "utf8": "utf-8", "utf16le": "utf-16-le", "utf16be": "utf-16-be"}[kind]
    head = {"t602": b"@CT 1\r\n@LM 1\r\n@RM 78\r\n@HE Strana #\r\n", "utf16le": b"\xff\xfe",
            "utf16be": b"\xfe\xff"}.get(kind, b"")
    with open(output, "wb") as out:
        out.write(head)
        written = len(head)
        n = 0
        while written < target:
            text = paragraph(n, t602)
            if n % 50 == 0:
                text = ("              " if t602 else "") + "Kapitola %d\r\n" % (n // 50) + text
            # cp852 holds the Czech letters; the T602 file names it with "@CT 1".
            data = b"\x8d".join(piece.encode(encoding) for piece in text.split("\x8d"))
            out.write(data)
            written += len(data)
            n += 1


if __name__ == "__main__":
    main()
