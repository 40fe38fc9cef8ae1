/*
 * Checks the byte records that carry line layout from the first pass to the second. Binding a
 * reader already writes an attribute record and a tab record, so the writing tests expect those
 * bytes ahead of their own. Later writes add tagged fields until a line end code and 0xFF close
 * the line. ReadLineRecord then gathers the fields up to that 0xFF into a PassTwoLine, and the
 * last tests feed it handmade bytes to pin its limits and messages.
 */
#include "core/Conversion.h"
#include "core/TableFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/BoundReader.h"
#include "core/DocumentReader.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

using namespace std::string_literals;

namespace {

// A reader bound to fresh intermediate files.
struct BoundReader {
  BoundReader() {
    // Run state outlives a single test, so it is reset before binding starts a new run.
    ResetRunState();
    reader.BindFiles(input.get(), table.get(), text.get(), nullptr, messages.get());
  }
  // Declared before the reader, so the files exist when it is bound and outlast it on destruction.
  TempFile input, table, text, messages;
  TestReader reader;
};

// Tag, count byte (0x0A for ten stops), then two bytes per stop.
const std::string DefaultTabs =
    "S\x0A"
    "\x58\x02\xB0\x04\x08\x07\x60\x09\xB8\x0B\x10\x0E\x68\x10\xC0\x12\x18\x15\x70\x17"s;

TEST(TableFileTest, BindingWritesTheFirstRecords) {
  BoundReader bound;
  // The s suffix keeps the zero count byte, which would otherwise end the literal.
  EXPECT_EQ(bound.table.Contents(), "\xF0\x00"s + DefaultTabs);
  EXPECT_EQ(bound.reader.TabCount, 10);
  EXPECT_EQ(bound.reader.TabStops[10], 0xFFFF);
}

TEST(TableFileTest, EmptyFirstPassLeavesOneLineRecord) {
  BoundReader bound;
  bound.reader.FinishFirstPass();
  EXPECT_EQ(bound.table.Contents(), "\xF0\x00"s + DefaultTabs + "s\xFF");
  EXPECT_EQ(ThisRun().FirstPassLineCount, 0);
}

TEST(TableFileTest, IndentedLineRecord) {
  BoundReader bound;
  bound.reader.LineEnvelope = Envelope::Indented;
  bound.reader.Indent = 1890;
  bound.reader.IndentNesting = 1;
  NewLine(bound.reader);
  // Indent 1890 is 0x0762, stored low byte first as 62 07, followed by the nesting level. After
  // 0xFF the next line's attribute record has already begun.
  EXPECT_EQ(bound.table.Contents(), "\xF0\x00"s + DefaultTabs + "I\x62\x07\x01s\xFF\xF0\x00"s);
  EXPECT_EQ(bound.text.Contents(), "\n");
  EXPECT_EQ(bound.reader.LineCount, 1);
}

TEST(TableFileTest, NewLinesCountsEveryLine) {
  BoundReader bound;
  NewLines(bound.reader, 3, false);
  EXPECT_EQ(bound.text.Contents(), "\n\n") << "the first line end was written by the caller";
  EXPECT_EQ(bound.reader.LineCount, 3);
}

TEST(TableFileTest, WideTabCountsAreClampedWhenWritten) {
  BoundReader bound;
  bound.reader.TabCount = 1000;
  WriteTabRecord(bound.reader);
  std::string all = bound.table.Contents();
  // Skips the two attribute bytes and the tab record written by binding.
  std::string last = all.substr(2 + DefaultTabs.size());
  EXPECT_EQ(last.substr(0, 2), "S\x28");
  EXPECT_EQ(last.size(), 2u + 2 * 40);
}

// Everything a reader writes comes back through ReadLineRecord.
TEST(TableFileTest, RecordsRoundTrip) {
  BoundReader bound;
  DocumentReader& reader = bound.reader;
  AttrPush(reader.Attributes, AttrBold);
  AttrPush(reader.Attributes, AttrItalic);
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  reader.LineEnvelope = Envelope::TableRow;
  NewLine(reader);
  reader.TabCount = 2;
  reader.TabStops[0] = 300;
  reader.TabStops[1] = 0xFFFE;
  WriteTabRecord(reader);
  // These fields belong to the second line, because its record stays open until WriteLineRecord
  // closes it.
  std::fputc(TagColumns, reader.TableStream);
  std::fputc(3, reader.TableStream);
  std::fputc(TagCommentEnd, reader.TableStream);
  reader.LineEnvelope = Envelope::IndentedAlt;
  reader.Indent = 600;
  reader.IndentNesting = 2;
  reader.LineEndCode = 'P';
  WriteLineRecord(reader);
  EXPECT_EQ(ThisRun().PackageFlags[PackageLongtable], WhenNeeded) << "the rows of a table outside any needs no longtable";

  TempFile output;
  TableReadState state{bound.table.get(), output.get(), bound.messages.get()};
  // A stream that was just written must be repositioned before it can be read.
  std::rewind(state.table);
  PassTwoLine line;
  ReadLineRecord(state, line);  // the line of the binding records
  EXPECT_EQ(line.TabCount, 10);
  EXPECT_EQ(line.Envelope, 'B');
  EXPECT_EQ(line.LineEnd, 's');
  ReadLineRecord(state, line);
  // Both attributes were still open at the line break, so the second line's record repeats them.
  EXPECT_EQ(line.Attributes.count, 2);
  EXPECT_EQ(line.Attributes.opened, 2);
  EXPECT_EQ(line.Attributes.codes[1], AttrItalic);
  EXPECT_EQ(line.TabsSet, 1);
  ASSERT_EQ(line.TabCount, 2);
  EXPECT_EQ(line.TabStops[1], 0xFFFE);
  EXPECT_EQ(line.Columns, 3);
  EXPECT_EQ(line.CommentEnd, 1);
  EXPECT_EQ(line.Envelope, 'i');
  EXPECT_EQ(line.Indent, 600);
  EXPECT_EQ(line.IndentNesting, 2);
  EXPECT_EQ(line.LineEnd, 'P');
  EXPECT_EQ(bound.messages.Contents(), "");
}

// Excess codes and stops are dropped with an error: 0x29 announces 41 stops and 40 are kept. Code
// 0x30 (48) is skipped, leaving one of two. The last three cases end mid-record: whole values
// already read are kept, a half-read stop is not counted, and no message appears.
TEST(TableFileTest, DamagedRecordsAreReportedAndBounded) {
  struct Case {
    std::string bytes;
    int attributes;
    int tabs;
    const char* message;
  } cases[] = {
      {"\xF0\x14" + std::string(20, '\x01') + "\xFF", 18, 0, "\nError: attribute record of 20 codes in table file, 18 kept!"},
      {"\xF0\x02\x30\x02\xFF"s, 1, 0, "\nWarning: Strange attribute 48!"},
      {"S\x28" + std::string(80, '\x01') + "\xFF", 0, 40, ""},
      {"S\x29" + std::string(82, '\x01') + "\xFF", 0, 40, "\nError: tabent_num_of_tabs 41 >= TABPOS_COUNT 40!"},
      {"Zs\xFF", 0, 0, "\nError: Bad command 'Z' in table file!"},
      {"\xF0\x05\x01"s, 1, 0, ""},
      {"S\x05\x01", 0, 0, ""},
      {"I\x01", 0, 0, ""},
  };
  for (const Case& c : cases) {
    TempFile table(c.bytes);
    TempFile messages;
    TableReadState state{table.get(), nullptr, messages.get()};
    PassTwoLine line;
    ReadLineRecord(state, line);
    EXPECT_EQ(line.Attributes.count, c.attributes) << c.message;
    EXPECT_EQ(line.TabCount, c.tabs) << c.message;
    EXPECT_EQ(messages.Contents(), c.message);
  }
}

TEST(TableFileTest, SpacingIsKeptWithItsLineWhenItChanges) {
  TempFile table("l\x80\x00\xFFl\x80\x00\xFFl\xC0\x00\xFF\xFF"s);
  TempFile output;
  TableReadState state{table.get(), output.get(), nullptr};
  PassTwoLine line;
  // The second record repeats 0x80 and the fourth has no spacing field; both read as 0, meaning no
  // change.
  for (u16 expected : {0x80, 0, 0xC0, 0}) {
    ReadLineRecord(state, line);
    EXPECT_EQ(line.Spacing, expected);
  }
  EXPECT_EQ(output.Contents(), "");
}

}  // namespace
