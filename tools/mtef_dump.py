#!/usr/bin/env python3
"""Prints the record tree of a MathType equation (MTEF 2 to 5) by the layout the real equations show,
to check by eye what the program reads.

    tools/mtef_dump.py FILE...

FILE is the copy of an "Equation Native" stream (its 28-byte header is skipped when present) or bare
MTEF data. Ends with the number of bytes left unread; a file read by the layout leaves none.
"""
import struct
import sys

NAMES = {0: "END", 1: "LINE", 2: "CHAR", 3: "TMPL", 4: "PILE", 5: "MATRIX", 6: "EMBELL", 7: "RULER",
         8: "FONT_STYLE", 9: "SIZE", 10: "FULL", 11: "SUB", 12: "SUB2", 13: "SYM", 14: "SUBSYM",
         15: "COLOR", 16: "COLOR_DEF", 17: "FONT_DEF", 18: "EQN_PREFS", 19: "ENCODING_DEF"}


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0
        self.version = data[0]
        if self.version >= 5:
            key_end = data.index(0, 5)
            self.at = key_end + 2  # the key and the options byte
        else:
            self.at = 5

    def byte(self):
        if self.at >= len(self.data):
            raise EOFError
        self.at += 1
        return self.data[self.at - 1]

    def word(self):
        return self.byte() | self.byte() << 8

    def number(self):
        value = self.byte()
        return self.word() if value == 0xFF else value

    def name(self):
        end = self.data.index(0, self.at)
        text = self.data[self.at:end].decode("latin-1")
        self.at = end + 1
        return text

    def tag(self):
        """Tag and options; the options of the long form are read by the record."""
        value = self.byte()
        if self.version >= 5:
            return value, None
        return value & 0x0F, value >> 4

    def nudge(self, options):
        if options & 0x08:
            dx, dy = self.byte(), self.byte()
            if dx == 128 and dy == 128:
                self.word(), self.word()

    def ruler(self, depth, out):
        """MTEF 4 writes the ruler that a line or pile announces without a tag."""
        if self.version == 4:
            count = self.byte()
            self.at += 3 * count
            out.append(f"{'  ' * depth}RULER {count} (untagged)")
        else:
            self.record(depth, out)

    def dimensions(self):
        count = self.byte()
        nibbles = []
        for _ in range(count):
            while True:
                if not nibbles:
                    value = self.byte()
                    nibbles = [value >> 4, value & 0x0F]
                if nibbles.pop(0) == 0x0F:
                    break
        return count

    def record(self, depth, out):
        tag, options = self.tag()
        pad = "  " * depth
        if tag >= 100:
            length = self.number()
            self.at += length
            out.append(f"{pad}FUTURE {tag} ({length} bytes)")
            return tag
        name = NAMES.get(tag, f"tag {tag}")
        long_form = self.version >= 5
        if tag in (1, 2, 3, 4, 5, 6):
            if long_form:
                options = self.byte()
            self.nudge(options)
        if tag == 0:
            out.append(f"{pad}END")
        elif tag == 1:
            if long_form and options & 0x04:
                self.word()
            if options & 0x01:
                out.append(f"{pad}LINE (empty)")
            else:
                if options & 0x02:
                    self.ruler(depth + 1, out)
                out.append(f"{pad}LINE")
                self.list(depth + 1, out)
        elif tag == 2:
            typeface = self.byte()
            if long_form:
                code = None if options & 0x20 else self.word()
                if options & 0x04:
                    self.byte()
                if options & 0x10:
                    self.word()
                embellished = options & 0x01
            else:
                code = self.word() if self.version == 3 else typeface * 256 + self.byte()
                embellished = options & 0x02
            out.append(f"{pad}CHAR typeface {typeface - 128} " + ("(no code)" if code is None else f"0x{code:04X}"))
            if embellished:
                self.list(depth + 1, out)
                # MTEF 2 and 3 close the list of a character with a second END
                if self.version <= 3 and self.at < len(self.data) and self.data[self.at] == 0:
                    self.at += 1
        elif tag == 3:
            selector, variation = self.byte(), self.byte()
            if long_form and variation & 0x80:
                variation = variation & 0x7F | self.byte() << 8
            self.byte()
            out.append(f"{pad}TMPL {selector},{variation:#x}")
            self.list(depth + 1, out)
        elif tag == 4:
            halign, valign = self.byte(), self.byte()
            if options & 0x02:
                self.ruler(depth + 1, out)
            out.append(f"{pad}PILE {halign},{valign}")
            self.list(depth + 1, out)
        elif tag == 5:
            _, hjust, _, rows, cols = (self.byte() for _ in range(5))
            self.at += (rows + 4) // 4 + (cols + 4) // 4
            out.append(f"{pad}MATRIX {rows}x{cols} hjust {hjust}")
            self.list(depth + 1, out)
        elif tag == 6:
            out.append(f"{pad}EMBELL {self.byte()}")
        elif tag == 7:
            count = self.byte()
            self.at += 3 * count
            out.append(f"{pad}RULER {count}")
        elif tag == 8:
            if long_form:
                self.number(), self.byte()
            else:
                self.byte(), self.byte(), self.name()
            out.append(f"{pad}FONT_STYLE")
        elif tag == 9:
            first = self.byte()
            self.at += {100: 3, 101: 2}.get(first, 1)
            out.append(f"{pad}SIZE {first}")
        elif tag == 15:
            out.append(f"{pad}COLOR {self.number()}")
        elif tag == 16:
            color_options = self.byte()
            self.at += 2 * (4 if color_options & 0x01 else 3)
            if color_options & 0x04:
                self.name()
            out.append(f"{pad}COLOR_DEF")
        elif tag == 17:
            out.append(f"{pad}FONT_DEF {self.number()} {self.name()}")
        elif tag == 18:
            self.byte()
            sizes, spaces = self.dimensions(), self.dimensions()
            styles = self.byte()
            for _ in range(styles):
                if self.byte():
                    self.byte()
            out.append(f"{pad}EQN_PREFS {sizes} sizes, {spaces} spaces, {styles} styles")
        elif tag == 19:
            out.append(f"{pad}ENCODING_DEF {self.name()}")
        else:
            out.append(f"{pad}{name}")
        return tag

    def list(self, depth, out):
        while self.record(depth, out) != 0:
            pass


def dump(path):
    data = open(path, "rb").read()
    if len(data) >= 28 and data[0] == 28 and data[1] == 0:
        data = data[28:]
    reader = Reader(data)
    out = [f"{path}: MTEF {reader.version}, records at {reader.at}"]
    try:
        while reader.at < len(data):
            reader.record(0, out)
    except (EOFError, ValueError):
        out.append("!! the data ends inside a record")
    print("\n".join(out))
    print(f"{max(len(data) - reader.at, 0)} bytes left")


if __name__ == "__main__":
    for name in sys.argv[1:]:
        dump(name)
