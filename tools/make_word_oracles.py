#!/usr/bin/env python3
"""Writes the reference texts that tests/e2e/WordCorpusTest.cpp compares the converted Word corpus
with, into tests/e2e/word/:

- NAME.catdoc.txt: the words, what `catdoc -w -d utf-8` finds in the document (every story's stored
  text, as the reader converts it); poi-word95err.doc is read as cp1251 (its FIB says US English,
  its text is Cyrillic), and tika-testWORD_features.doc by `antiword -w 0`, since catdoc loses its
  body. In poi-HeaderFooterUnicode.doc catdoc reads the bytes between two header pieces as text,
  a character a line: those lines are left out.
- NAME.emphasis.txt: the attributes, one line a run that `antiword -x db` puts in
  <emphasis role='bold'>, <emphasis> (italic) or <emphasis role='underline'>: the kind, a tab, the
  run's text.

  tools/make_word_oracles.py [corpus-dir]      (default: ../shared/corpus)

Needs catdoc and antiword (apt-get install catdoc antiword); the test itself needs neither.
"""
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent
ORACLES = ROOT / "tests" / "e2e" / "word"
FOLDERS = ("doc-word2", "doc-word6-95", "doc-word97-2003")
# Encrypted: the reader refuses it, there is nothing to compare.
SKIPPED = {"tika-testWORD_protected_passtika.doc"}
KINDS = {"bold": "bold", "underline": "underline", None: "italic"}


def words_of(path):
    if path.name == "tika-testWORD_features.doc":
        command = ["antiword", "-w", "0", str(path)]
    elif path.name == "poi-word95err.doc":
        command = ["catdoc", "-s", "cp1251", "-d", "utf-8", "-w", str(path)]
    else:
        command = ["catdoc", "-w", "-d", "utf-8", str(path)]
    text = subprocess.run(command, capture_output=True, check=True).stdout.decode("utf-8", "replace")
    if path.name == "poi-HeaderFooterUnicode.doc":
        text = "".join(line for line in text.splitlines(keepends=True) if len(line.strip()) != 1)
    return text


def emphasis_of(path):
    result = subprocess.run(["antiword", "-x", "db", str(path)], capture_output=True)
    if result.returncode != 0:
        return ""
    text = result.stdout.decode("utf-8", "replace")
    # antiword's DocBook names no DTD entities beyond XML's own, but may write a doctype line.
    text = re.sub(r"<!DOCTYPE[^>]*>", "", text)
    try:
        root = ET.fromstring(text)
    except ET.ParseError:
        return ""
    lines = []
    for element in root.iter("emphasis"):
        kind = KINDS.get(element.get("role"))
        run = " ".join("".join(element.itertext()).split())
        if kind and run:
            lines.append(f"{kind}\t{run}\n")
    return "".join(lines)


def main():
    corpus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT.parent / "shared" / "corpus"
    ORACLES.mkdir(parents=True, exist_ok=True)
    for folder in FOLDERS:
        for path in sorted((corpus / folder).glob("*.doc")):
            if path.name in SKIPPED:
                continue
            stem = path.name[:-4]
            (ORACLES / f"{stem}.catdoc.txt").write_text(words_of(path), encoding="utf-8")
            (ORACLES / f"{stem}.emphasis.txt").write_text(emphasis_of(path), encoding="utf-8")


if __name__ == "__main__":
    main()
