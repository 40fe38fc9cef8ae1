#!/usr/bin/env python3
"""Writes an HTML document of about the given size for bench/html.sh: paragraphs with bold, italic and
underlined stretches, named and numeric entities, a three-column table every ten paragraphs, a
bulleted and a numbered list, a heading every fifty paragraphs and a comment now and then.

    bench/gen_html.py OUTPUT MEGABYTES
"""
import sys

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
         "labore et dolore magna aliqua").split()


def paragraph(n):
    words = [WORDS[(n + i) % len(WORDS)] for i in range(60)]
    words[5] = "<b>" + words[5] + "</b>"
    words[12] = "<i>" + words[12] + " &eacute;t&eacute;</i>"
    words[20] = "<u>" + words[20] + "</u> &amp; &#8364;5 &lt;&gt;"
    words[33] = "<strong>" + words[33] + "&nbsp;" + words[34] + "</strong>"
    return "<p>" + " ".join(words) + "</p>\n"


def table(n):
    rows = "".join(f"<tr><td>cell {n}.{r}</td><td align=right>{r * 7}</td><td align=center>&copy; {r}</td></tr>\n"
                   for r in range(6))
    return "<table border=1>\n<tr><th>Name</th><th align=right>Value</th><th>Note</th></tr>\n" + rows + "</table>\n"


def lists(n):
    items = "".join(f"<li>item {n}.{i} with <tt>code</tt></li>\n" for i in range(4))
    return "<ul>\n" + items + "</ul>\n<ol>\n" + items + "</ol>\n"


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * (1 << 20))
    parts = ["<!DOCTYPE html>\n<html lang=en-US><head><meta charset=utf-8><title>Bench</title></head><body>\n"]
    size = len(parts[0])
    n = 0
    while size < target:
        block = paragraph(n)
        if n % 50 == 0:
            block = f"<h1>Chapter {n // 50}</h1>\n<!-- chapter {n // 50} -->\n" + block
        if n % 10 == 9:
            block += table(n) + lists(n)
        parts.append(block)
        size += len(block)
        n += 1
    parts.append("</body></html>\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


main()
