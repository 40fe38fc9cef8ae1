#!/usr/bin/env python3
"""Writes a DocBook 4.5 book of about the given size for the benchmarks: chapters of fifty
paragraphs, each with emphasis, a link, named and numeric entities and UTF-8 letters; a section
with an itemized and an ordered list every ten paragraphs, a program listing every twenty and an
equation whose <alt> is LaTeX every twenty-five.

    bench/gen_docbook.py OUTPUT MEGABYTES
"""
import sys

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
         "labore et dolore magna aliqua").split()


def paragraph(n):
    words = [WORDS[(n + i) % len(WORDS)] for i in range(60)]
    words[5] = "<emphasis role=\"strong\">" + words[5] + "</emphasis>"
    words[12] = "<emphasis>" + words[12] + " été</emphasis>"
    words[20] = "<ulink url=\"http://example.org/" + str(n) + "\">" + words[20] + "</ulink> &amp; &#8364;5 &lt;&gt;"
    words[33] = "<literal>" + words[33] + "</literal>&nbsp;" + words[34]
    return "<para>" + " ".join(words) + "</para>\n"


def section(n):
    items = "".join(f"<listitem><para>item {n}.{i} with <command>code</command></para></listitem>\n"
                    for i in range(4))
    return (f"<sect1><title>Section {n}</title>\n<itemizedlist>\n{items}</itemizedlist>\n"
            f"<orderedlist>\n{items}</orderedlist>\n</sect1>\n")


def listing(n):
    return (f"<programlisting>int value{n} = {n * 7};\nif (value{n} &gt; 3) {{\n  print(value{n});\n}}\n"
            "</programlisting>\n")


def equation(n):
    formula = f"x_{{{n % 10}}}^2 + \\alpha \\le \\frac{{1}}{{{n % 7 + 2}}}"
    return f"<informalequation><alt>{formula}</alt></informalequation>\n"


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * (1 << 20))
    head = ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
            "  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
            "<book>\n<bookinfo><title>Bench</title></bookinfo>\n")
    parts = [head]
    size = len(head.encode())
    n = 0
    while size < target:
        block = ""
        if n % 50 == 0:
            block += ("</chapter>\n" if n else "") + f"<chapter><title>Chapter {n // 50}</title>\n"
        block += paragraph(n)
        if n % 10 == 9:
            block += section(n)
        if n % 20 == 19:
            block += listing(n)
        if n % 25 == 24:
            block += equation(n)
        parts.append(block)
        size += len(block.encode())
        n += 1
    parts.append(("</chapter>\n" if n else "") + "</book>\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


main()
