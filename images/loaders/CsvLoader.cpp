#include "images/loaders/CsvLoader.h"

#include "images/loaders/NumberTable.h"
#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"

namespace {

bool EndsTheTable(int c) { return c == '\0' || c == ':' || TextScanner::IsLetter(c) || c > 0x80; }

// The numbers of one line into the table; false when the line holds what no table holds.
bool ReadLine(TextScanner& text, NumberTable& table) {
  // Up to the first number.
  for (;;) {
    const int c = text.Peek();
    if (c < 0) return true;
    if (TextScanner::IsDigit(c) || c == '-') break;
    if (c == '\n' || c == '\r') {
      text.SkipLine();
      return true;
    }
    if (EndsTheTable(c)) return false;
    text.Next();
  }
  table.StartRow();
  for (;;) {
    const int c = text.Peek();
    if (TextScanner::IsDigit(c) || c == '-' || c == '.') {
      const u64 start = text.Position();
      const bool negative = c == '-';
      text.Next();
      while (TextScanner::IsDigit(text.Peek())) text.Next();
      bool fraction = false;
      if (text.Peek() == '.') fraction = text.SkipFraction();
      const bool exponent = text.SkipExponent();
      const u64 end = text.Position();
      text.Seek(start);
      const double value = text.ReadDouble();
      text.Seek(end);
      if (negative || fraction || exponent) table.fractional = true;
      table.Add(value);
      text.SkipBlanks();
      if (text.Peek() == ',') {
        text.Next();
        text.SkipBlanks();
      }
      continue;
    }
    if (c < 0 || c == '\n' || c == '\r') break;
    if (c == ';') break;
    if (EndsTheTable(c)) return false;
    text.Next();  // any other character only separates two numbers
  }
  table.EndRow(1);
  text.SkipLine();
  return true;
}

}  // namespace

ImageObj LoadCsvImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  TextScanner text(input.View());
  NumberTable table;
  while (!text.AtEnd())
    if (!ReadLine(text, table)) return image;
  image.AttachRaster(table.MakeRaster());
  return image;
}
