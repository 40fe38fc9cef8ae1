#!/usr/bin/env python3
"""Writes what `gsf list` (libgsf-bin) shows of the root storage of every compound file in the
corpus, for the tests that compare the OLE stream reader's log with it; gsf is not needed in CI.

    tools/gsf_root_listing.py > tests/e2e/ole/gsf-root-listing.txt

One line per root entry: the file (relative to the corpus), "f" or "d" as gsf marks it (gsf shows
an empty storage as "f"), the size and the name spelled as the log spells it (a first character
outside printable ASCII as \\xNN).
"""
import pathlib
import re
import subprocess

CORPUS = pathlib.Path(__file__).resolve().parent.parent.parent / "shared" / "corpus"
FOLDERS = ["ole2", "mtef", "doc-word6-95", "doc-word97-2003"]
LINE = re.compile(r"^([df])\s+(?:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)?\s+(\d+) (.*)$")


def spelled(name):
    if name and not 32 <= ord(name[0]) <= 126:
        return "\\x%02x%s" % (ord(name[0]), name[1:])
    return name


def main():
    print("# file\tkind\tsize\tname, as `gsf list FILE` gives the root's entries")
    for folder in FOLDERS:
        for path in sorted((CORPUS / folder).iterdir()):
            if path.read_bytes()[:8] != b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
                continue
            listing = subprocess.run(["gsf", "list", str(path)], capture_output=True, text=True, check=True).stdout
            for line in listing.splitlines()[1:]:
                match = LINE.match(line)
                if not match or match.group(3) == "*root*" or "/" in match.group(3):
                    continue
                print("%s/%s\t%s\t%s\t%s" % (folder, path.name, match.group(1), match.group(2), spelled(match.group(3))))


if __name__ == "__main__":
    main()
