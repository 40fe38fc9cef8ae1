#!/usr/bin/env python3
"""Protects a WordPerfect document with a password, as WordPerfect does, for the fuzzing seeds and the
benchmark (no protected document is public):

    tools/wp_protect.py wp5|mac3|wp4|wp1 INPUT OUTPUT PASSWORD

wp5: the checksum big-endian at byte 12, everything behind the 16-byte header enciphered. mac3: the
checksum little-endian at 12, the document area (offset at byte 4) enciphered, the resource fork clear.
wp4 and wp1: the signature FE FF 61 61 and the checksum (wp1: its bytes swapped) before the whole
headerless document, enciphered. The cipher is its own inverse.
"""
import struct
import sys


def checksum(password):
    total = 0
    for byte in password.upper().encode("latin-1"):
        total = ((total >> 1) | ((total & 1) << 15)) ^ (byte << 8)
    return total


def cipher(data, password):
    """XORs every byte with a key byte counting up from len + 1 and the upper-cased password in turn."""
    key = password.upper().encode("latin-1")
    length = len(key)
    # One period of the key stream, repeated: the whole file in a few bulk operations.
    period = length * 256
    stream = bytes(((length + 1 + i) & 0xFF) ^ key[i % length] for i in range(period))
    stream = (stream * (len(data) // period + 1))[:len(data)]
    return (int.from_bytes(data, "little") ^ int.from_bytes(stream, "little")).to_bytes(len(data), "little")


def protect(kind, plain, password):
    total = checksum(password)
    if kind == "wp5":
        return plain[:12] + struct.pack(">H", total) + plain[14:16] + cipher(plain[16:], password)
    if kind == "mac3":
        start = max(16, struct.unpack("<I", plain[4:8])[0])
        return plain[:12] + struct.pack("<H", total) + plain[14:start] + cipher(plain[start:], password)
    if kind in ("wp4", "wp1"):
        head = b"\xFE\xFF\x61\x61" + struct.pack("<H" if kind == "wp1" else ">H", total)
        return head + cipher(plain, password)
    raise ValueError("unknown kind " + kind)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    kind, source, target, password = sys.argv[1:]
    with open(source, "rb") as f:
        plain = f.read()
    with open(target, "wb") as f:
        f.write(protect(kind, plain, password))


if __name__ == "__main__":
    main()
