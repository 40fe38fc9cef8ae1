#!/usr/bin/env python3
"""Writes an OLE2 compound file for bench/ole.sh:

    bench/gen_ole.py OUTPUT MEGABYTES [SMALL_STREAMS]

big streams of 8 MB (the last one shorter) up to the size asked, and SMALL_STREAMS streams (default
3000) of 700 to 3900 bytes in the small-block stream, all under the root, laid out as a writer of the
format lays them out: the depot continues in extension blocks beyond 109 blocks. The streams hold
lines of text that no reader takes for a document, so the walk itself is measured.
"""
import struct
import sys

BLOCK = 512
END, FREE, FAT_MARK, DIFAT_MARK = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFC


def filler(size, seed):
    line = ("stream %d of the bench, a line of plain words. " % seed).encode() * 4 + b"\r"
    return (line * (size // len(line) + 1))[:size]


def blocks(n):
    return (n + BLOCK - 1) // BLOCK


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    small_count = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    streams = [("small%04d" % i, filler(700 + (i * 37) % 3200, i)) for i in range(small_count)]
    remaining = int(megabytes * 1048576) - sum(len(d) for _, d in streams)
    k = 0
    while remaining > 4096:
        size = min(remaining, 8 << 20)
        streams.append(("big%02d" % k, filler(size, 10000 + k)))
        remaining -= size
        k += 1
    mini, mini_fat, starts = bytearray(), [], {}
    for index, (name, data) in enumerate(streams, 1):
        if len(data) < 4096:
            starts[index] = len(mini) // 64
            count = (len(data) + 63) // 64
            mini_fat += [starts[index] + j + 1 if j + 1 < count else END for j in range(count)]
            mini += data.ljust(count * 64, b"\0")
    entries = 1 + len(streams)
    content = blocks(entries * 128) + blocks(len(mini_fat) * 4) + blocks(len(mini))
    content += sum(blocks(len(d)) for _, d in streams if len(d) >= 4096)
    depot, extension = 1, 0
    while True:
        needed = blocks((content + depot + extension) * 4)
        ext = (needed - 109 + 126) // 127 if needed > 109 else 0
        if (needed, ext) == (depot, extension):
            break
        depot, extension = needed, ext
    fat = [DIFAT_MARK] * extension + [FAT_MARK] * depot
    depot_blocks = list(range(extension, extension + depot))
    body = []

    def chain(data):
        count = blocks(len(data))
        first = len(fat)
        for j in range(count):
            fat.append(first + j + 1 if j + 1 < count else END)
        body.append(bytes(data).ljust(count * BLOCK, b"\0"))
        return first if count else END

    # Directory: the root's children as one chain through right links.
    directory = bytearray(entries * 128)
    dir_start = len(fat) + 0
    fat += [0] * 0
    dir_blocks = blocks(len(directory))
    dir_start = len(fat)
    for j in range(dir_blocks):
        fat.append(dir_start + j + 1 if j + 1 < dir_blocks else END)
    body.append(None)  # the directory, written once the starts are known
    mini_fat_start = chain(b"".join(struct.pack("<I", n) for n in mini_fat))
    root_start = chain(mini)
    for index, (name, data) in enumerate(streams, 1):
        if len(data) >= 4096:
            starts[index] = chain(data)
    for index in range(entries):
        name = "Root Entry" if index == 0 else streams[index - 1][0]
        encoded = name.encode("utf-16-le") + b"\0\0"
        right = index + 1 if 0 < index < entries - 1 else FREE
        child = 1 if index == 0 else FREE
        start = root_start if index == 0 else starts.get(index, END)
        size = len(mini) if index == 0 else len(streams[index - 1][1])
        struct.pack_into("<64sHBBIII36xII4x", directory, index * 128, encoded, len(encoded), 5 if index == 0 else 2,
                         1, FREE, right, child, start, size)
    body[0] = bytes(directory).ljust(dir_blocks * BLOCK, b"\0")
    fat += [FREE] * (depot * 128 - len(fat))
    header = struct.pack("<8s16sHHHHH6x9I", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", b"", 0x3E, 3, 0xFFFE, 9, 6, 0, depot,
                         dir_start, 0, 4096, mini_fat_start, blocks(len(mini_fat) * 4), 0 if extension else END,
                         extension)
    header += struct.pack("<109I", *(depot_blocks[:109] + [FREE] * (109 - min(109, depot))))
    with open(out, "wb") as f:
        f.write(header)
        for j in range(extension):
            listed = depot_blocks[109 + 127 * j:109 + 127 * (j + 1)]
            f.write(struct.pack("<127I", *(listed + [FREE] * (127 - len(listed)))))
            f.write(struct.pack("<I", j + 1 if j + 1 < extension else END))
        f.write(b"".join(struct.pack("<I", n) for n in fat))
        for part in body:
            f.write(part)


if __name__ == "__main__":
    main()
