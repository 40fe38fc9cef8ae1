/*
 * Gathers number lines into a table until the block ends, makes one raster of it, appends that to
 * the chain and starts over with a new table. ReadLine advances the scanner that all blocks share.
 * Its result drives both loops: Row continues the block, BlockEnd closes it, and FileEnd stops the
 * outer loop too.
 */
#include "images/loaders/TextPlainLoader.h"

#include "images/loaders/NumberTable.h"
#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"

namespace {

bool EndsTheFile(int c) { return c == '\0' || c == ':' || TextScanner::IsLetter(c) || c > 0x80; }

enum class LineEnd { Row, BlockEnd, FileEnd };

// One line into the table: a row when it holds two numbers or more.
LineEnd ReadLine(TextScanner& text, NumberTable& table) {
  for (;;) {
    const int c = text.Peek();
    if (c < 0) return LineEnd::BlockEnd;
    if (TextScanner::IsDigit(c)) break;
    if (c == '\n' || c == '\r') {
      text.SkipLine();
      // Empty lines before the first row return Row, so reading goes on; after it they close the
      // block.
      return table.rowStarts.empty() ? LineEnd::Row : LineEnd::BlockEnd;
    }
    if (EndsTheFile(c)) return LineEnd::FileEnd;
    text.Next();
  }
  table.StartRow();
  for (;;) {
    const int c = text.Peek();
    if (TextScanner::IsDigit(c)) {
      u32 value = 0;
      text.ReadUnsigned(value);
      const u64 dot = text.Position();
      if (text.SkipFraction()) {
        table.fractional = true;
        const u64 end = text.Position();
        // Back to the dot: for 12.5 the 12 is already in value, and ReadDouble starts at .5 to
        // supply the rest.
        text.Seek(dot);
        table.Add(value + text.ReadDouble());
        text.Seek(end);
      } else {
        table.Add(value);
      }
      text.SkipBlanks();
      continue;
    }
    if (c < 0 || c == '\n' || c == '\r' || c == ';') break;
    if (EndsTheFile(c)) {
      table.EndRow(0xFFFFFFFFu);  // the line is no row
      return LineEnd::FileEnd;
    }
    text.Next();  // a comma, a tab: only a separator
  }
  table.EndRow(2);
  text.SkipLine();
  return LineEnd::Row;
}

}  // namespace

ImageObj LoadTextPlainImage(const char* fileName) {
  ImageObj chain;
  ImageChain images(chain);
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return chain;
  TextScanner text(input.View());
  bool more = true;
  while (more && !text.AtEnd()) {
    NumberTable table;
    LineEnd end = LineEnd::Row;
    while (end == LineEnd::Row && !text.AtEnd()) end = ReadLine(text, table);
    // Rows gathered before the stopping character still go to MakeRaster below.
    if (end == LineEnd::FileEnd) more = false;
    Raster2DBase* raster = table.MakeRaster();
    if (raster != nullptr) images.Append(raster, nullptr);
  }
  return chain;
}
