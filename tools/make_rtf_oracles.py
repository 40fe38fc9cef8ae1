#!/usr/bin/env python3
"""Writes the reference texts that tests/e2e/RtfCorpusTest.cpp compares the converted corpus with:
for each RTF document of the corpus, what unrtf finds in it, as tests/e2e/rtf/NAME.unrtf.txt.

unrtf writes HTML (--html); its tags become word breaks and its entities their characters. html2text,
the obvious tool for the step, glues a word to the next where the formatting changes between them
("some {\\b bold} text" gave "someboldtext"), while the LaTeX output keeps them apart (\\textbf{bold}):
a break at every tag treats both sides alike. A word that holds a Japanese character (or the
full-width and half-width forms) is left out, as the comparison leaves out Japanese: the internal code
has none, and unrtf reads \\uc2 as one substitute, so that the second byte of each character stands
glued to it as a stray letter.

  tools/make_rtf_oracles.py [corpus-rtf-dir]      (default: ../shared/corpus/rtf)

Needs unrtf (apt-get install unrtf); the test itself needs neither it nor this script.
"""
import html.parser
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ORACLES = ROOT / "tests" / "e2e" / "rtf"

# Japanese and its neighbours: punctuation, kana, CJK ideographs, full-width and half-width forms.
JAPANESE = re.compile("[\u3000-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]")


class TextOfHtml(html.parser.HTMLParser):
    """The text of the document's body, a blank for each tag."""

    HIDDEN = {"head", "title", "style", "script"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.hidden = 0

    def handle_starttag(self, tag, attrs):
        if tag in self.HIDDEN:
            self.hidden += 1
        self.parts.append("\n" if tag in ("br", "p", "div", "tr") else " ")

    def handle_endtag(self, tag):
        if tag in self.HIDDEN and self.hidden > 0:
            self.hidden -= 1
        self.parts.append(" ")

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


def oracle_text(document):
    converted = subprocess.run(["unrtf", "--nopict", "--html", str(document)], capture_output=True, check=False)
    parser = TextOfHtml()
    parser.feed(converted.stdout.decode("utf-8", "replace"))
    lines = []
    for line in "".join(parser.parts).splitlines():
        words = [word for word in line.split() if not JAPANESE.search(word)]
        if words:
            lines.append(" ".join(words))
    return "\n".join(lines) + "\n"


def main():
    corpus = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT.parent / "shared" / "corpus" / "rtf")
    for document in sorted(corpus.glob("*.rtf")):
        (ORACLES / (document.stem + ".unrtf.txt")).write_text(oracle_text(document), encoding="utf-8")


if __name__ == "__main__":
    main()
