#!/usr/bin/python3
"""Writes what the Word documents of the corpus hold in their file information block, piece table
and bin tables, read with python3-olefile and this script's own reading of the published layout,
for the unit test that compares the Word structure readers with it (olefile is not needed in CI).

    /usr/bin/python3 tools/word_structures_table.py > tests/readers/office/data/word-structures.txt

One line per fact, tab-separated: the file (relative to the corpus), the fact's name, its values.
  fib      nFib fComplex fWhichTblStm fExtChar fEncrypted fcMin fcMac ccpText cbMac
  counts   csw cslw cfclcb (Word 97 only)
  pair     index fc lcb (Stshf 1, PlcfSed 6, PlcfBteChpx 12, PlcfBtePapx 13, Clx 33)
  grpprls  the sizes of the CLX's grpprl blocks, in order
  pieces   for each piece: cp-cp:fc (fc as stored, in hex)
  chpx     for each BTE: fc-fc:page/crun/first boundary/last boundary (boundaries normalised)
  papx     the same for the paragraph bin table
A protected document (fEncrypted) gets its fib line only: the rest of its FIB is ciphertext.
"""
import pathlib
import struct

import olefile

CORPUS = pathlib.Path(__file__).resolve().parent.parent.parent / "shared" / "corpus"
PAIRS = {1: "Stshf", 6: "PlcfSed", 12: "PlcfBteChpx", 13: "PlcfBtePapx", 33: "Clx"}


def u16(b, o):
    return struct.unpack_from("<H", b, o)[0] if o + 2 <= len(b) else 0


def u32(b, o):
    return struct.unpack_from("<I", b, o)[0] if o + 4 <= len(b) else 0


def normalise(fc):
    return (fc & ~0x40000000) // 2 if fc & 0x40000000 else fc


def fib(main, version):
    """The fields the table lists, and the pairs by index."""
    flags = u16(main, 10)
    f = {"nFib": u16(main, 2), "fComplex": (flags >> 2) & 1, "fEncrypted": (flags >> 8) & 1,
         "fcMin": u32(main, 24), "fcMac": u32(main, 28)}
    pairs = {}
    if version == 8:
        f["fWhichTblStm"] = (flags >> 9) & 1
        f["fExtChar"] = (flags >> 12) & 1
        csw = u16(main, 32)
        cslw = u16(main, 34 + 2 * csw)
        base = 36 + 2 * csw
        f["cbMac"], f["ccpText"] = u32(main, base), u32(main, base + 12)
        cfclcb_at = base + 4 * cslw
        f["counts"] = (csw, cslw, u16(main, cfclcb_at))
        for i in range(93):
            pairs[i] = (u32(main, cfclcb_at + 2 + 8 * i), u32(main, cfclcb_at + 6 + 8 * i))
    elif version == 6:
        f["fWhichTblStm"] = 0
        f["fExtChar"] = (flags >> 12) & 1
        f["cbMac"], f["ccpText"] = u32(main, 32), u32(main, 52)
        for i in range(38):
            pairs[i] = (u32(main, 88 + 8 * i), u32(main, 92 + 8 * i))
    else:  # Word 2: pairs of a 4-byte fc and a 2-byte lcb from offset 88, slot 7 not a pair
        f["fWhichTblStm"] = 0
        f["fExtChar"] = 0
        f["cbMac"], f["ccpText"] = u32(main, 32), u32(main, 52)
        for i in range(36):
            if i != 7:
                pairs[i] = (u32(main, 88 + 6 * i), u16(main, 92 + 6 * i))
    return f, pairs


def clx(table, fc, lcb):
    grpprls, pieces = [], []
    at, end = fc, fc + lcb
    while at < end and at < len(table):
        kind = table[at]
        if kind == 1:
            size = u16(table, at + 1)
            grpprls.append(size)
            at += 3 + size
        elif kind == 2:
            length = u32(table, at + 1)
            n = (length - 4) // 12 if length >= 4 else 0
            cps = [u32(table, at + 5 + 4 * i) for i in range(n + 1)]
            for i in range(n):
                pcd = at + 5 + 4 * (n + 1) + 8 * i
                pieces.append((cps[i], cps[i + 1], u32(table, pcd + 2)))
            at += 5 + length
        else:
            break
    return grpprls, pieces


def bins(main, table, fc, lcb, entry, paragraph, version):
    n = (lcb - 4) // (4 + entry) if lcb >= 4 else 0
    result = []
    fcs = [u32(table, fc + 4 * i) for i in range(n + 1)]
    for i in range(n):
        at = fc + 4 * (n + 1) + entry * i
        page = (u32(table, at) & 0x3FFFFF) if entry == 4 else u16(table, at)
        data = main[page * 512:page * 512 + 512]
        crun = data[511] if len(data) == 512 else 0
        bounds = [normalise(u32(data, 4 * k)) for k in range(crun + 1)]
        result.append("%d-%d:%d/%d/%d/%d" % (fcs[i], fcs[i + 1], page, crun, bounds[0], bounds[-1]))
    return result


def describe(name, main, tables, version):
    f, pairs = fib(main, version)
    print("%s\tfib\t%d %d %d %d %d %d %d %d %d" % (name, f["nFib"], f["fComplex"], f["fWhichTblStm"], f["fExtChar"],
                                                  f["fEncrypted"], f["fcMin"], f["fcMac"], f["ccpText"], f["cbMac"]))
    if f["fEncrypted"]:
        return
    if "counts" in f:
        print("%s\tcounts\t%d %d %d" % ((name,) + f["counts"]))
    for index, label in PAIRS.items():
        if index in pairs:
            print("%s\tpair\t%d %d %d" % (name, index, pairs[index][0], pairs[index][1]))
    table = tables.get(f["fWhichTblStm"], main) if version == 8 else main
    if version != 2 and 33 in pairs:
        grpprls, pieces = clx(table, *pairs[33])
        print("%s\tgrpprls\t%s" % (name, " ".join(str(g) for g in grpprls)))
        print("%s\tpieces\t%s" % (name, " ".join("%d-%d:%x" % p for p in pieces)))
    entry = 4 if version in (2, 8) else 2
    if version == 2:
        entry = 2
    for index, label in ((12, "chpx"), (13, "papx")):
        print("%s\t%s\t%s" % (name, label, " ".join(bins(main, table, *pairs[index], entry, index == 13, version))))


def main():
    print("# file\tfact\tvalues (see tools/word_structures_table.py)")
    for folder, version in (("doc-word2", 2), ("doc-word6-95", 6), ("doc-word97-2003", 8)):
        for path in sorted((CORPUS / folder).iterdir()):
            name = "%s/%s" % (folder, path.name)
            if olefile.isOleFile(str(path)):
                ole = olefile.OleFileIO(str(path))
                main_stream = ole.openstream("WordDocument").read()
                tables = {k: ole.openstream(s).read() for k, s in ((0, "0Table"), (1, "1Table")) if ole.exists(s)}
                describe(name, main_stream, tables, version)
            else:
                describe(name, path.read_bytes(), {}, version)


if __name__ == "__main__":
    main()
