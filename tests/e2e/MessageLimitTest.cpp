// Faults that a document repeats thousands of times: every kind of message is shown at most
// MessageRepeatLimit times on the console, and the rest are named in one line with their count,
// whichever part of the program writes the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/InOrder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WordFile.h"

namespace {

std::string Le(unsigned value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A plain metafile whose records alternate between two that are not converted and noted.
std::string MetafileOfUnconvertedRecords(int count) {
  std::string records;
  for (int i = 0; i < count; ++i) records += Le(4, 4) + Le(i % 2 == 0 ? 0x012A : 0x012B, 2) + Le(0, 2);
  records += Le(3, 4) + Le(0, 2);
  return Le(1, 2) + Le(9, 2) + Le(0x300, 2) + Le(static_cast<unsigned>((18 + records.size()) / 2), 4) + Le(0, 2) +
         Le(4, 4) + Le(0, 2) + records;
}

std::string Images(const std::string& prefix, int count) {
  std::string body = "<html><body>";
  for (int i = 0; i < count; ++i) body += "<img src=\"" + prefix + std::to_string(i) + "/x y.png\">";
  return body + "</body></html>";
}

// A Word 97 document of text between count pieces whose text lies past the end of the main stream.
std::string WordOfPiecesOutOfRange(int count) {
  WordDocumentContents contents;
  contents.pieces.push_back({Widen("Kept before. ")});
  for (int i = 0; i < count; ++i) contents.pieces.push_back({Widen("x")});
  contents.pieces.push_back({Widen("Kept after.")});
  CompoundFileWriter file = WordDocumentFile(contents);
  // The piece table after the clx's type and size: a position for each piece and the end, then
  // each piece's descriptor, its fc two bytes in.
  std::string& table = file.At(2).data;
  const std::size_t pieces = contents.pieces.size(), descriptors = 5 + 4 * (pieces + 1);
  for (std::size_t i = 1; i + 1 < pieces; ++i)
    CompoundFileWriter::Put32(table, descriptors + 8 * i + 2, (0x1000000U + static_cast<unsigned>(i)) * 2 | 0x40000000U);
  return file.Bytes();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(MessageLimit, EveryKindIsShownTwentyTimesAndCounted) {
  struct Case {
    const char* name;
    const char* file;
    std::string document;
    std::string message;  // a part of the message shown
    std::string summary;  // the line that counts the rest
    std::vector<std::string> kept = {};  // in the LaTeX, in order
  } cases[] = {
      {"headings inside headings", "doc.html", "<html><body>" + Repeated("<h1><h2>x", 300) + "</body></html>",
       "Double MarkToC", "more messages \"Warning: Double MarkToC %d inside %d, second one will be ignored!\""},
      {"records of a metafile that are noted", "doc.wmf", MetafileOfUnconvertedRecords(300),
       "Please send me this WMF file", "more messages \"Note: Please send me this %s file"},
      {"pictures of one name in many folders", "doc.html", Images("dir", 60), "An earlier picture has the name",
       "more messages \"Warning: An earlier picture has the name %s; this one is written to %s.\""},
      {"picture names LaTeX cannot take", "doc.html", Images("dir", 60), "LaTeX cannot process filenames",
       "more messages \"Warning: LaTeX cannot process filenames that contain '%c'-> fixed to '_'!\""},
      {"pieces of a Word document out of range", "doc.doc", WordOfPiecesOutOfRange(30), "Piece Bounds out of range",
       "more messages \"Piece Bounds out of range begin=%ld end=%ld!", {"Kept before.", "Kept after."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.file, c.document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {c.file, "doc.tex", "-S"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
    EXPECT_TRUE(ContainsInOrder(dir.Read("doc.tex"), c.kept));
    ASSERT_EQ(Occurrences(run.err, c.summary), 1u) << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
    // The summary line names the message too.
    std::string shown = run.err;
    const std::size_t summary = shown.find(c.summary);
    const std::size_t start = shown.rfind('\n', summary);
    shown.erase(start, shown.find('\n', summary) - start);
    EXPECT_EQ(Occurrences(shown, c.message), 20u) << run.err.substr(0, 4000);
  }
}

}  // namespace
