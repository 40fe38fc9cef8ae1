#!/usr/bin/env python3
"""Writes a MathType equation of about the given size: the "Equation Native" stream of an MTEF 5
equation whose pile holds line after line of fractions, scripts, sums with limits, fences and
embellished characters.

    bench/gen_mtef.py OUTPUT MEGABYTES
"""
import struct
import sys


def record(tag, options=0):
    return bytes([tag, options]) if 1 <= tag <= 6 else bytes([tag])


def char(code, typeface=0x83, options=0):
    return record(2, options) + bytes([typeface]) + struct.pack("<H", code)


def line(text):
    return record(1) + b"".join(char(ord(c)) for c in text) + b"\0"


def template(selector, variation, *slots):
    return record(3) + bytes([selector, variation, 0]) + b"".join(slots) + b"\0"


def one_line(n):
    body = char(ord("a")) + char(ord("=")) + template(11, 0, line(f"x{n % 10}+1"), line("y"))
    body += char(ord("+")) + char(ord("b")) + template(27, 0, record(11) + line("ij"), record(1, 1))
    body += template(16, 0x70, line("f"), line("k=1"), line("n"), record(13) + char(0x2211))
    body += template(1, 3, line("u-v"), char(ord("(")), char(ord(")")))
    body += char(ord("Q"), options=1) + record(6) + bytes([2]) + b"\0"
    return record(1) + body + b"\0"


def main():
    output, megabytes = sys.argv[1], float(sys.argv[2])
    data = bytearray(bytes([5, 1, 0, 6, 7]) + b"DSMT6\0\0" + record(10) + record(4) + bytes([1, 1]))
    n = 0
    while len(data) < megabytes * 1048576:
        data += one_line(n)
        n += 1
    data += b"\0\0"
    header = struct.pack("<HIHI", 28, 0x20000, 0xC1C0, len(data)) + bytes(16)
    with open(output, "wb") as out:
        out.write(header + data)


if __name__ == "__main__":
    main()
