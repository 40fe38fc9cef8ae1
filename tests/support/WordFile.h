#pragma once
// The streams of a Word document for the tests of the Word structures: the main stream and the
// table streams by their number ("0Table", "1Table"); a file that is no compound file is its own
// main stream (Word 2). And Word 97 documents written for the reader's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "readers/office/OleArchive.h"
#include "tests/support/CompoundFileWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFile.h"

struct WordFile {
  std::string main;
  std::map<int, std::string> tables;
};

inline WordFile LoadWordFile(const std::string& path) {
  WordFile file;
  const std::string bytes = ReadWholeFile(path);
  if (bytes.compare(0, 4, "\xD0\xCF\x11\xE0") != 0) {
    file.main = bytes;
    return file;
  }
  OleArchive archive;
  archive.file.Borrow(ByteView(bytes));
  EXPECT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  OleDirectory root = OleOpenRootDir(archive, nullptr);
  for (OleDirCursor* c = OleFirstEntry(&root); c != nullptr; c = OleNextEntry(&root)) {
    const std::string name = OleEntryRecord(*c).name;
    if (!OleIsStream(c) || (name != "WordDocument" && name != "0Table" && name != "1Table")) continue;
    TempFile copy;
    EXPECT_EQ(OleCopyStream(archive, OleEntryRecord(*c), copy.get()), 0);
    if (name == "WordDocument") {
      file.main = copy.Contents();
    } else {
      file.tables[name[0] - '0'] = copy.Contents();
    }
  }
  return file;
}

// A Word 97 document written for the reader's tests: its text in pieces, each of 8-bit characters
// (cp1252) or 16-bit ones, one after another from 0x800 of the main stream; a piece table in
// "1Table" and no formatting. The stories after the body take their lengths from the end of the
// text, in the FIB's order (footnotes, headers, macros, comments, endnotes, text boxes, header text
// boxes).
struct WordPiece {
  std::u16string text;
  bool eightBit = true;
};

// A character run from its first character position to the next run's (or the text's end), with
// its property modifiers.
struct WordCharRun {
  unsigned cp;
  std::string grpprl;
};

struct WordDocumentContents {
  std::vector<WordPiece> pieces;
  std::vector<unsigned> storyLengths;
  bool encrypted = false;
  // With runs, the document has one page of character runs and one plain paragraph over the text,
  // each with its bin table; without, no formatting.
  std::vector<WordCharRun> runs = {};
  // With runs, the paragraphs from their first character position, with their property modifiers
  // (sprmPJc ...); none given: one plain paragraph over the text.
  std::vector<WordCharRun> paragraphs = {};
  // Structures of the table stream by the number of their place in the FIB (40 the body's shape
  // anchors, 50 the drawings ...): their bytes, after the piece table.
  std::map<int, std::string> structures = {};
  // With runs, the sections from their first character position, with their property modifiers
  // (sprmSBkc ...): the section table and each section's properties, which lie in the main stream
  // before the text.
  std::vector<WordCharRun> sections = {};
};

inline std::u16string Widen(const std::string& text) {
  std::u16string wide;
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  return wide;
}

// The document as a compound file writer with its "WordDocument" and "1Table" streams: a test adds
// what else the file holds ("ObjectPool") before it takes the bytes. The table stream holds tableRest
// after the piece table: what the reader never reads (a real document's field, bookmark and list
// tables).
inline CompoundFileWriter WordDocumentFile(const WordDocumentContents& contents, const std::string& tableRest = "") {
  constexpr unsigned TextStart = 0x800;
  std::string main(TextStart, '\0');
  std::string positions, descriptors;
  unsigned cp = 0;
  // Where each character position lies in the main stream.
  std::vector<unsigned> fcOfCp;
  for (const WordPiece& piece : contents.pieces) {
    for (std::size_t i = 0; i < piece.text.size(); ++i)
      fcOfCp.push_back(static_cast<unsigned>(main.size() + i * (piece.eightBit ? 1 : 2)));
    std::string at(4, '\0');
    CompoundFileWriter::Put32(at, 0, cp);
    positions += at;
    std::string pcd(8, '\0');
    const unsigned fc = static_cast<unsigned>(main.size());
    CompoundFileWriter::Put32(pcd, 2, piece.eightBit ? (fc * 2) | 0x40000000U : fc);
    descriptors += pcd;
    for (char16_t c : piece.text) {
      main += static_cast<char>(c & 0xFF);
      if (!piece.eightBit) main += static_cast<char>(c >> 8);
    }
    cp += static_cast<unsigned>(piece.text.size());
  }
  std::string end(4, '\0');
  CompoundFileWriter::Put32(end, 0, cp);
  const std::string plcPcd = positions + end + descriptors;
  std::string clx = "\x02" + std::string(4, '\0') + plcPcd;
  CompoundFileWriter::Put32(clx, 1, static_cast<unsigned>(plcPcd.size()));

  const unsigned textEnd = static_cast<unsigned>(main.size());
  fcOfCp.push_back(textEnd);
  std::string bins;
  if (!contents.runs.empty()) {
    // One page of character runs, one of paragraphs (a single run without exceptions), and their bin
    // tables after the piece table.
    main.resize((main.size() + 511) / 512 * 512, '\0');
    std::string chpPage(512, '\0');
    const unsigned count = static_cast<unsigned>(contents.runs.size());
    std::size_t free = 510;
    for (unsigned i = 0; i < count; ++i) {
      const WordCharRun& run = contents.runs[i];
      CompoundFileWriter::Put32(chpPage, 4 * i, fcOfCp[std::min<std::size_t>(run.cp, fcOfCp.size() - 1)]);
      free = (free - run.grpprl.size() - 1) & ~std::size_t{1};
      chpPage[free] = static_cast<char>(run.grpprl.size());
      chpPage.replace(free + 1, run.grpprl.size(), run.grpprl);
      chpPage[4 * (count + 1) + i] = static_cast<char>(free / 2);
    }
    CompoundFileWriter::Put32(chpPage, 4 * count, textEnd);
    chpPage[511] = static_cast<char>(count);
    std::string papPage(512, '\0');
    if (contents.paragraphs.empty()) {
      CompoundFileWriter::Put32(papPage, 0, TextStart);
      CompoundFileWriter::Put32(papPage, 4, textEnd);
      papPage[511] = 1;
    } else {
      // Each paragraph's PAPX: its size in words, the style index 0 and the modifiers, at an even
      // offset from the page's end down; the 13-byte entries after the boundaries point at them.
      const unsigned paragraphs = static_cast<unsigned>(contents.paragraphs.size());
      std::size_t below = 511;
      for (unsigned i = 0; i < paragraphs; ++i) {
        const WordCharRun& paragraph = contents.paragraphs[i];
        CompoundFileWriter::Put32(papPage, 4 * i, fcOfCp[std::min<std::size_t>(paragraph.cp, fcOfCp.size() - 1)]);
        const std::size_t words = (2 + paragraph.grpprl.size() + 1) / 2;
        below = (below - 1 - 2 * words) & ~std::size_t{1};
        papPage[below] = static_cast<char>(words);
        papPage.replace(below + 3, paragraph.grpprl.size(), paragraph.grpprl);
        papPage[4 * (paragraphs + 1) + 13 * i] = static_cast<char>(below / 2);
      }
      CompoundFileWriter::Put32(papPage, 4 * paragraphs, textEnd);
      papPage[511] = static_cast<char>(paragraphs);
    }
    for (const std::string& page : {chpPage, papPage}) {
      std::string bin(12, '\0');
      CompoundFileWriter::Put32(bin, 0, TextStart);
      CompoundFileWriter::Put32(bin, 4, textEnd);
      CompoundFileWriter::Put32(bin, 8, static_cast<unsigned>(main.size() / 512));
      bins += bin;
      main += page;
    }
  }
  unsigned stories = 0;
  for (unsigned length : contents.storyLengths) stories += length;
  CompoundFileWriter::Put16(main, 0, 0xA5EC);
  CompoundFileWriter::Put16(main, 2, 193);
  CompoundFileWriter::Put16(main, 10, 0x0200 | (contents.encrypted ? 0x0100 : 0));  // fWhichTblStm, fEncrypted
  CompoundFileWriter::Put32(main, 24, TextStart);
  CompoundFileWriter::Put32(main, 28, textEnd);
  CompoundFileWriter::Put16(main, 32, 14);
  CompoundFileWriter::Put16(main, 62, 22);
  CompoundFileWriter::Put32(main, 64, static_cast<unsigned>(main.size()));
  CompoundFileWriter::Put32(main, 76, cp - stories);
  for (std::size_t i = 0; i < contents.storyLengths.size() && i < 7; ++i)
    CompoundFileWriter::Put32(main, 80 + 4 * i, contents.storyLengths[i]);
  CompoundFileWriter::Put16(main, 152, 93);
  CompoundFileWriter::Put32(main, 154 + 8 * 33, 0);
  CompoundFileWriter::Put32(main, 154 + 8 * 33 + 4, static_cast<unsigned>(clx.size()));
  if (!bins.empty()) {
    CompoundFileWriter::Put32(main, 154 + 8 * 12, static_cast<unsigned>(clx.size()));
    CompoundFileWriter::Put32(main, 154 + 8 * 12 + 4, 12);
    CompoundFileWriter::Put32(main, 154 + 8 * 13, static_cast<unsigned>(clx.size() + 12));
    CompoundFileWriter::Put32(main, 154 + 8 * 13 + 4, 12);
  }
  std::string table = clx + bins;
  std::map<int, std::string> structures = contents.structures;
  if (!contents.sections.empty()) {
    // The section table: the sections' first positions and the text's end, then one descriptor of
    // each (fn, fcSepx, fnMpr, fcMpr), its properties (cb, grpprl) from 0x600 of the main stream on.
    std::string starts, seds;
    std::size_t at = 0x600;
    for (const WordCharRun& section : contents.sections) {
      std::string place(4, '\0'), sed(12, '\0');
      CompoundFileWriter::Put32(place, 0, section.cp);
      CompoundFileWriter::Put32(sed, 2, static_cast<unsigned>(at));
      CompoundFileWriter::Put32(sed, 8, 0xFFFFFFFF);
      starts += place;
      seds += sed;
      CompoundFileWriter::Put16(main, at, static_cast<unsigned>(section.grpprl.size()));
      main.replace(at + 2, section.grpprl.size(), section.grpprl);
      at += 2 + section.grpprl.size();
    }
    std::string lastCp(4, '\0');
    CompoundFileWriter::Put32(lastCp, 0, cp);
    structures[6] = starts + lastCp + seds;
  }
  for (const auto& [pair, bytes] : structures) {
    CompoundFileWriter::Put32(main, 154 + 8 * pair, static_cast<unsigned>(table.size()));
    CompoundFileWriter::Put32(main, 154 + 8 * pair + 4, static_cast<unsigned>(bytes.size()));
    table += bytes;
  }
  CompoundFileWriter file;
  file.Stream("WordDocument", main);
  file.Stream("1Table", table + tableRest);
  return file;
}
