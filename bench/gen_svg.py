#!/usr/bin/env python3
"""Writes an SVG drawing for bench/svg.sh:

    bench/gen_svg.py OUTPUT ELEMENTS          # shapes: about 86 bytes an element
    bench/gen_svg.py OUTPUT ELEMENTS --use    # ELEMENTS definitions, each used once

Shapes: in turn a stroked rectangle, a circle, a path of cubic, smooth and quadratic curves, and a
translated group holding a line of text, in a 1000 x 1000 view box, every tenth element with a
class of a small style sheet. With --use: a defs element of ELEMENTS ids (rectangles and circles),
and one use of each id, the first half of them before the defs (resolved when the drawing is read)
and the second half after it (found at once)."""
import random
import sys


def shapes(rng, count):
    out = []
    for i in range(count):
        x = rng.uniform(0, 950)
        y = rng.uniform(0, 950)
        colour = "#%06x" % rng.randrange(0x1000000)
        cls = ' class="c%d"' % (i // 10 % 3) if i % 10 == 0 else ""
        kind = i % 4
        if kind == 0:
            out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="#000"%s/>\n'
                       % (x, y, rng.uniform(2, 40), rng.uniform(2, 40), colour, cls))
        elif kind == 1:
            out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="#333"%s/>\n'
                       % (x, y, rng.uniform(1, 20), colour, cls))
        elif kind == 2:
            p = [rng.uniform(-25, 25) for _ in range(10)]
            out.append('<path d="M%.1f %.1fc%.0f %.0f %.0f %.0f %.0f %.0fs%.0f %.0f %.0f %.0fq%.0f %.0f %.0f %.0f" '
                       'fill="none" stroke="%s"%s/>\n'
                       % (x, y, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
                          p[0], p[3], p[5], p[7], colour, cls))
        else:
            out.append('<g transform="translate(%.0f %.0f)" fill="%s"><text y="9" font-size="8">Item %d</text></g>\n'
                       % (x, y, colour, i))
    return out


def uses(count):
    head = ['<use xlink:href="#d%d" x="%d" y="%d"/>\n' % (i, i % 97 * 10, i % 89 * 10) for i in range(count // 2)]
    defs = ["<defs>\n"]
    for i in range(count):
        if i % 2:
            defs.append('<circle id="d%d" cx="%d" cy="%d" r="4" fill="#%06x"/>\n' % (i, i % 10, i % 7, i * 2654435 % 0x1000000))
        else:
            defs.append('<rect id="d%d" width="6" height="%d" fill="#%06x"/>\n' % (i, 2 + i % 9, i * 2654435 % 0x1000000))
    defs.append("</defs>\n")
    tail = ['<use xlink:href="#d%d" x="%d" y="%d"/>\n' % (i, i % 97 * 10, i % 89 * 10) for i in range(count // 2, count)]
    return head + defs + tail


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(39)
    body = uses(count) if "--use" in sys.argv[3:] else shapes(rng, count)
    with open(output, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="1000" height="1000" viewBox="0 0 1000 1000">\n'
                '<style>.c0{stroke:#f00}.c1{stroke-width:2}.c2{fill:#0c0}</style>\n')
        f.writelines(body)
        f.write("</svg>\n")


main()
