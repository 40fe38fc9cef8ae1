/*
 * Exercises the scanners that take lines, numbers, words, hex bytes and UTF-8 characters from a C
 * stream one character at a time. Most tests walk a table, put each input into a fresh temporary
 * file, scan it once and compare both the result and what was left behind. The scanners for
 * numbers, words and line skipping can share a one-character cell: it is taken as the first input
 * character, and the character that ended the scan is stored back into it. Without a cell that
 * character stays in the stream, so the checks on leftovers must run after the scan.
 */
#include "utils/TextScan.h"

#include <gtest/gtest.h>

#include "tests/support/TempFile.h"

#include <clocale>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "utils/Alloc.h"

using namespace std::string_view_literals;

namespace {

// How a scanner was called: with a pushback cell holding a character, or without a cell.
constexpr int NoCell = -1;

// Where a token's ending character went: the cell's content when a cell was given, else the
// stream's next character. EOF stands for the end of the file without a cell.
int Ending(const TempFile& file, int cell, char cellAfter) {
  // Reading the stream consumes the character, so this can be asked once per scan. The cast
  // matches what fgetc returns: a byte such as 0xA0 compares as 160 even where char is signed, and
  // 0xFF in a cell is not taken for EOF.
  return cell == NoCell ? std::fgetc(file.get()) : static_cast<unsigned char>(cellAfter);
}

std::string Describe(std::string_view input, int cell) {
  std::string text = "'";
  for (char c : input) {
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
      text += c;
    } else {
      // Four characters and the terminator fit. Without the cast below, a signed 0xFF would be
      // widened and print as eight hex digits.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
  }
  text += "'";
  if (cell != NoCell) text += " with cell " + std::to_string(cell);
  return text;
}

TEST(FileSizeTest, ComesFromTheFileNotThePosition) {
  TempFile file("0123456789"sv);
  EXPECT_EQ(FileSize(file.get()), 10);
  std::fseek(file.get(), 4, SEEK_SET);
  EXPECT_EQ(std::fgetc(file.get()), '4');
  EXPECT_EQ(FileSize(file.get()), 10);
  EXPECT_EQ(std::ftell(file.get()), 5) << "the position is left alone";
  // The pushed-back character differs from the '4' in the file, so the read further down can tell
  // a surviving pushback from a byte fetched again. Measuring the size by seeking would discard
  // it.
  EXPECT_EQ(std::ungetc('x', file.get()), 'x');
  EXPECT_EQ(FileSize(file.get()), 10);
  EXPECT_EQ(std::fgetc(file.get()), 'x') << "a character pushed back survives";

  char bytes[] = "abc";
  // Three bytes can be read from this stream, yet its size is 0, so callers can't take 0 as proof
  // that there is nothing to read.
  FILE* memory = fmemopen(bytes, 3, "rb");
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(FileSize(memory), 0) << "no file behind a memory stream";
  std::fclose(memory);
  EXPECT_EQ(FileSize(nullptr), 0);
}

TEST(ReadLineTest, SplitsLinesAndDropsWhatIsNoText) {
  struct Case {
    // The sv suffix keeps the literal's full length, so inputs can contain NUL bytes. Some
    // literals are split, as in "\xFF" "b", because a hex escape would otherwise swallow the
    // following hex digit.
    std::string_view input;
    // 0 means no limit. Otherwise it counts kept characters only: with limit 2, "a\r\rbc\n" gives
    // "ab" and leaves "c\n". A line that fills the limit exactly keeps its line feed unread, so
    // "abcdef\nxy" with limit 3 gives "abc", "def", an empty line and then "xy".
    int limit;
    std::vector<std::string> lines;  // read one after the other
    std::string rest;
  } cases[] = {
      {"ab\r\ncd"sv, 0, {"ab", "cd"}, ""},
      {"a\rb\r\rc\n"sv, 0, {"abc"}, ""},
      {"one\n\ntwo\n"sv, 0, {"one", "", "two"}, ""},
      {"a\0b\0\n"sv, 0, {"ab"}, ""},
      {"ab\xFF"sv, 0, {"ab"}, ""},
      {"a\xFF" "b\n\xFF\n"sv, 0, {"a\xFF" "b", "\xFF"}, ""},
      {"abcdef\nxy"sv, 3, {"abc", "def", "", "xy"}, ""},
      {"a\r\rbc\n"sv, 2, {"ab"}, "c\n"},
      {"\0\0\0x"sv, 1, {"x"}, ""},
      {""sv, 0, {""}, ""},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    // Starts with content, and is reused for the following lines, so that text surviving from
    // before a call would show up in the comparison.
    DynString line("left over");
    for (const std::string& expected : c.lines) {
      EXPECT_EQ(std::string(ReadLine(file.get(), line, c.limit).Text()), expected) << Describe(c.input, NoCell);
    }
    EXPECT_EQ(file.Rest(), c.rest) << Describe(c.input, NoCell);
    if (c.limit > 0) continue;
    // From memory the same lines, the last one reporting that the bytes ended it.
    ByteView bytes(c.input);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const bool fed = ReadLine(bytes, line);
      EXPECT_EQ(std::string(line.Text()), c.lines[i]) << Describe(c.input, NoCell);
      // False only for a last line that no line feed closed: "ab\r\ncd" gives true then false,
      // "one\n\ntwo\n" gives true three times.
      EXPECT_EQ(fed, i + 1 < c.lines.size() || c.input.ends_with('\n')) << Describe(c.input, NoCell);
    }
    EXPECT_TRUE(bytes.AtEnd()) << Describe(c.input, NoCell);
  }
}

TEST(ReadLineTest, LongLinesAreReadWhole) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
  TempFile file(text + "\nnext");
  DynString line;
  ReadLine(file.get(), line);
  EXPECT_EQ(line.Length(), 5000);
  EXPECT_EQ(std::string(line.Text()), text);
  EXPECT_EQ(std::string(ReadLine(file.get(), line).Text()), "next");

  std::rewind(file.get());
  EXPECT_EQ(std::string(ReadLine(file.get(), line, 300).Text()), text.substr(0, 300)) << "a limit beyond one chunk";
  // Continues at character 300, so a limited read neither loses nor repeats a character between
  // two calls.
  EXPECT_EQ(std::string(ReadLine(file.get(), line, 300).Text()), text.substr(300, 300));
  EXPECT_EQ(std::string(ReadLine(nullptr, line).Text()), "") << "no stream gives the empty line";
}

TEST(ReadLineTest, FailedGrowthLosesNoText) {
  std::string text(1000, 'z');
  for (int failing = 1; failing <= 3; ++failing) {  // every growth the line takes
    TempFile file(text + "\nnext\n");
    DynString line;
    // The counter runs on across the passes, so only its difference is compared. Exactly one more
    // failure also proves that the line really reaches this many allocations; a growth scheme with
    // fewer steps needs a smaller loop bound.
    long failures = AllocationFailureCount();
    // Set after the file and the line exist and reset right after the call, so that the failure
    // falls inside ReadLine.
    FailAllocationAfter(failing);
    ReadLine(file.get(), line);
    FailAllocationAfter(0);
    EXPECT_EQ(AllocationFailureCount(), failures + 1) << failing;
    EXPECT_EQ(std::string(line.Text()), text) << failing;
    EXPECT_EQ(std::string(ReadLine(file.get(), line).Text()), "next") << failing;
  }
}

TEST(ReadIntTest, ScansOneNumberOnTheCurrentLine) {
  struct Case {
    std::string_view input;
    // The cell is read before the stream: '1' followed by "3 " makes 13. A line end in the cell is
    // skipped as the remains of the previous line, while one met in the stream stops the scan. At
    // the end of the file the cell receives a space.
    int cell;
    int value;
    // Separates a scanned 0 from no number at all. A lone '-' is consumed without counting as a
    // number, '+' is not accepted, and digits beyond the int range clamp to INT_MAX or INT_MIN
    // with found still 1.
    int found;
    int ending;  // the ending character, EOF when there is none
  } cases[] = {
      {" 12x"sv, NoCell, 12, 1, 'x'},
      {"  \n5"sv, NoCell, 0, 0, '\n'},
      {"\r5"sv, NoCell, 0, 0, '\r'},
      {"-x"sv, NoCell, 0, 0, 'x'},
      {"-42 "sv, NoCell, -42, 1, ' '},
      {"\0\t\v\f7\n"sv, NoCell, 7, 1, '\n'},
      {"+3"sv, NoCell, 0, 0, '+'},
      {"\xA0" "5"sv, NoCell, 0, 0, 0xA0},
      {"2147483647 "sv, NoCell, INT_MAX, 1, ' '},
      {"-2147483648 "sv, NoCell, INT_MIN, 1, ' '},
      {"99999999999999999999;"sv, NoCell, INT_MAX, 1, ';'},
      {"-99999999999999999999;"sv, NoCell, INT_MIN, 1, ';'},
      {"5"sv, '\n', 5, 1, ' '},
      {" \n5"sv, '\n', 0, 0, '\n'},
      {"3 "sv, '1', 13, 1, ' '},
      {"x"sv, '-', 0, 0, 'x'},
      {"  "sv, ' ', 0, 0, ' '},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    char cell = static_cast<char>(c.cell);
    // Neither 0 nor 1, so a call that leaves it unwritten fails the check.
    int found = -1;
    EXPECT_EQ(ReadInt(file.get(), c.cell == NoCell ? nullptr : &cell, &found), c.value) << Describe(c.input, c.cell);
    EXPECT_EQ(found, c.found) << Describe(c.input, c.cell);
    EXPECT_EQ(Ending(file, c.cell, cell), c.ending) << Describe(c.input, c.cell);
  }
}

TEST(ReadIntTest, EndOfFileEndsTheScanOnce) {
  // Without a cell the last number's digits run into the end of the file and nothing goes back.
  TempFile plain("17"sv);
  EXPECT_EQ(ReadInt(plain.get()), 17);
  int found = -1;
  EXPECT_EQ(ReadInt(plain.get(), nullptr, &found), 0);
  EXPECT_EQ(found, 0);
  // With a cell, the digit that started the scan must not be found again at the end of the file:
  // a caller reading numbers until none is found would never stop.
  TempFile file("8"sv);
  char cell = '4';
  EXPECT_EQ(ReadInt(file.get(), &cell, &found), 48);
  EXPECT_EQ(found, 1);
  // The previous call left a space in the cell, so neither '4' nor '8' can be scanned a second
  // time.
  EXPECT_EQ(ReadInt(file.get(), &cell, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(ReadInt(nullptr, &cell, &found), 0);
  EXPECT_EQ(found, 0);
}

TEST(ReadFloatTest, ConvertsTheRunOfNumberCharacters) {
  struct Case {
    std::string_view input;
    int cell;
    // The whole run of digits, signs, points and exponent letters is consumed, but only its valid
    // beginning counts: "1-2;" gives 1.0 and stops at ';'. Leading blanks are not skipped, so " 1"
    // gives 0.0 with the blank still unread. Overflow gives a signed HUGE_VAL, underflow 0.
    double value;
    int ending;
  } cases[] = {
      {"1.5e3,"sv, NoCell, 1500.0, ','},
      {" 1"sv, NoCell, 0.0, ' '},
      {"-.25x"sv, NoCell, -0.25, 'x'},
      {"+2 "sv, NoCell, 2.0, ' '},
      {"+-2 "sv, NoCell, 0.0, ' '},
      {"3e "sv, NoCell, 3.0, ' '},
      {"1-2;"sv, NoCell, 1.0, ';'},
      {"e5 "sv, NoCell, 0.0, ' '},
      {"..5 "sv, NoCell, 0.0, ' '},
      {"7"sv, NoCell, 7.0, EOF},
      {""sv, NoCell, 0.0, EOF},
      {"1e999 "sv, NoCell, HUGE_VAL, ' '},
      {"-1e999 "sv, NoCell, -HUGE_VAL, ' '},
      {"1e-999 "sv, NoCell, 0.0, ' '},
      {".5 "sv, '2', 2.5, ' '},
      {"9"sv, ' ', 0.0, ' '},
      {""sv, '6', 6.0, ' '},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    char cell = static_cast<char>(c.cell);
    EXPECT_EQ(ReadFloat(file.get(), c.cell == NoCell ? nullptr : &cell), c.value) << Describe(c.input, c.cell);
    EXPECT_EQ(Ending(file, c.cell, cell), c.ending) << Describe(c.input, c.cell);
  }
}

TEST(ReadFloatTest, OverlongRunCountsItsFirst31Characters) {
  // 31 digits are 1e30; the digits behind them are dropped, not read as the next number.
  TempFile file(std::string("1") + std::string(45, '0') + "1;2");
  EXPECT_EQ(ReadFloat(file.get()), 1e30);
  EXPECT_EQ(std::fgetc(file.get()), ';');
  EXPECT_EQ(ReadFloat(file.get()), 2.0);
}

TEST(ReadFloatTest, DecimalPointWhateverTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string the pointer refers to.
  std::string saved = previous != nullptr ? previous : "C";
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  bool switched = false;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched || *std::localeconv()->decimal_point != ',') {
    // The skip below leaves the function, so the locale has to be restored first or later tests
    // would run with the changed one.
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  TempFile file("2.5 "sv);
  double value = ReadFloat(file.get());
  // Restored before the check, so a failure can't leak the locale. A conversion that followed the
  // decimal comma would stop at the point and give 2.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(value, 2.5);
}

TEST(ReadWordTest, CopiesOneWordIntoTheBuffer) {
  struct Case {
    std::string_view input;
    int cell;
    // The buffer size including the terminator: 4 takes "abc" from "abcdef" and leaves 'd' for the
    // next read, while 1 stores just the terminator and consumes no word character. Leading
    // blanks, line ends and NUL bytes are skipped, and bytes above 0x7F belong to the word.
    int n;
    const char* word;
    int ending;
  } cases[] = {
      {"  P6\n"sv, NoCell, 16, "P6", '\n'},
      {"\0\0\tword"sv, NoCell, 16, "word", EOF},
      {"abcdef"sv, NoCell, 4, "abc", 'd'},
      {"abc def"sv, NoCell, 4, "abc", ' '},
      {"ab"sv, NoCell, 1, "", 'a'},
      {"  \n "sv, NoCell, 8, "", EOF},
      {"\xC3\xA9t\xC3\xA9 "sv, NoCell, 8, "\xC3\xA9t\xC3\xA9", ' '},
      {"ello"sv, 'h', 8, "hello", ' '},
      {"next"sv, '\n', 8, "next", ' '},
      {""sv, 'x', 8, "x", ' '},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    char cell = static_cast<char>(c.cell);
    char buffer[32];
    // The filler makes a write past the given size visible. The array is larger than the largest
    // n, 16, so the byte at index n can be inspected.
    std::memset(buffer, '#', sizeof buffer);
    ReadWord(file.get(), buffer, c.n, c.cell == NoCell ? nullptr : &cell);
    EXPECT_STREQ(buffer, c.word) << Describe(c.input, c.cell);
    EXPECT_EQ(buffer[c.n], '#') << Describe(c.input, c.cell) << ": nothing written past the buffer";
    EXPECT_EQ(Ending(file, c.cell, cell), c.ending) << Describe(c.input, c.cell);
  }
}

TEST(ReadWordTest, LongWordIsReadInPieces) {
  TempFile file("abcdefgh ij"sv);
  char cell = ' ';
  char buffer[4];
  std::vector<std::string> pieces;
  // Each call has room for three characters. The one that did not fit waits in the cell, so after
  // "abc" the 'd' there begins the next piece.
  for (int i = 0; i < 4; ++i) {
    ReadWord(file.get(), buffer, sizeof buffer, &cell);
    pieces.emplace_back(buffer);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "gh", "ij"}));
}

TEST(ReadWordTest, NothingHappensWithoutRoom) {
  TempFile file(" word"sv);
  char buffer[4] = {'#', '#', '#', '#'};
  // A word character, which a scan would have used up. Without a buffer or a positive size, the
  // cell and the stream both stay as they were, including the leading blank.
  char cell = 'q';
  ReadWord(file.get(), nullptr, 4, &cell);
  ReadWord(file.get(), buffer, 0, &cell);
  ReadWord(file.get(), buffer, -3, &cell);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(cell, 'q');
  EXPECT_EQ(file.Rest(), " word");
}

TEST(SkipLineTest, ConsumesThroughTheLineEnd) {
  struct Case {
    std::string_view input;
    int cell;
    std::string rest;
    // A line end already in the cell means the line is over, so nothing is read. Otherwise the
    // cell takes the line end that was consumed, or a space at the end of the file. '\r' ends a
    // line by itself, so "\r\n" leaves its '\n' behind.
    int cellAfter;
  } cases[] = {
      {"# comment\n3 4"sv, NoCell, "3 4", NoCell},
      {"abc\r\ndef"sv, NoCell, "\ndef", NoCell},
      {"\nnext"sv, NoCell, "next", NoCell},
      {"no end"sv, NoCell, "", NoCell},
      {"abc\ndef"sv, '#', "def", '\n'},
      {"abc\ndef"sv, '\n', "abc\ndef", '\n'},
      {"abc\rdef"sv, '\r', "abc\rdef", '\r'},
      {"abc"sv, '#', "", ' '},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    char cell = static_cast<char>(c.cell);
    SkipLine(file.get(), c.cell == NoCell ? nullptr : &cell);
    EXPECT_EQ(file.Rest(), c.rest) << Describe(c.input, c.cell);
    if (c.cell != NoCell) {
      EXPECT_EQ(cell, static_cast<char>(c.cellAfter)) << Describe(c.input, c.cell);
    }
  }
}

TEST(TextScanTest, HeaderScannedWithOneCell) {
  // A plain PNM header the way the image readers take it apart.
  TempFile file("P2\n# made by hand\n3 2\n# depth\n255\n0 128 255\n"sv);
  char cell = ' ';
  char magic[8];
  ReadWord(file.get(), magic, sizeof magic, &cell);
  EXPECT_STREQ(magic, "P2");
  std::vector<int> numbers;
  int found = 0;
  // Nine calls are enough: six numbers, two stops at '#' and one at the end of the file. The bound
  // keeps a scanner that makes no progress from looping forever.
  for (int i = 0; i < 12; ++i) {
    int value = ReadInt(file.get(), &cell, &found);
    if (found) {
      numbers.push_back(value);
    } else if (cell == '#') {
      // ReadInt has already moved the '#' into the cell. Skipping leaves '\n' there, which the
      // next ReadInt passes over to reach the following line.
      SkipLine(file.get(), &cell);
    } else if (std::feof(file.get())) {
      break;
    }
  }
  EXPECT_EQ(numbers, (std::vector<int>{3, 2, 255, 0, 128, 255}));
}

TEST(ReadHexByteTest, CombinesTwoDigits) {
  struct Case {
    std::string_view input;
    // Bytes that are no hex digits are skipped before the first digit but not after it: "aG1"
    // gives 0xA0, the missing low digit counting as 0, and leaves "G1". Input without a digit is
    // consumed whole and gives 0.
    int value;
    std::string rest;
  } cases[] = {
      {"4F"sv, 0x4F, ""},
      {"xx a9 "sv, 0xA9, " "},
      {"\n\tFf00"sv, 0xFF, "00"},
      {"aG1"sv, 0xA0, "G1"},
      {"7"sv, 0x70, ""},
      {"zz"sv, 0, ""},
      {""sv, 0, ""},
      {"\xC0" "1"sv, 0x10, ""},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    EXPECT_EQ(ReadHexByte(file.get()), c.value) << Describe(c.input, NoCell);
    EXPECT_EQ(file.Rest(), c.rest) << Describe(c.input, NoCell);
  }
  EXPECT_EQ(ReadHexByte(nullptr), 0);
}

TEST(ReadUtf8CharTest, DecodesOneSequence) {
  struct Case {
    std::string_view input;
    // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9. Sequences of up to
    // six bytes decode, overlong forms and values above 0x10FFFF included. The largest,
    // 0x7FFFFFFF, still fits an int, which leaves -1 free for errors.
    int value;
    // A byte that breaks a sequence is consumed with it and not tried as a new start: C3 C3 A9
    // fails and leaves only A9.
    std::string rest;
  } cases[] = {
      {"A"sv, 'A', ""},
      {"\0x"sv, 0, "x"},
      {"\xC3\xA9z"sv, 0xE9, "z"},
      {"\xE2\x82\xAC"sv, 0x20AC, ""},
      {"\xF0\x9F\x98\x80"sv, 0x1F600, ""},
      {"\xF4\x90\x80\x80"sv, 0x110000, ""},
      {"\xF8\x88\x80\x80\x80"sv, 0x200000, ""},
      {"\xFD\xBF\xBF\xBF\xBF\xBF"sv, 0x7FFFFFFF, ""},
      {"\xC0\x80"sv, 0, ""},
      {"\x80x"sv, -1, "x"},
      {"\xBF"sv, -1, ""},
      {"\xFE\x80"sv, -1, "\x80"},
      {"\xFF"sv, -1, ""},
      {"\xC3" "A!"sv, -1, "!"},
      {"\xC3\0!"sv, -1, "!"},
      {"\xC3\xC3\xA9"sv, -1, "\xA9"},
      {"\xE2\x82" "A"sv, -1, ""},
      {"\xC3"sv, -1, ""},
      {"\xE2\x82"sv, -1, ""},
      {""sv, -1, ""},
  };
  for (const Case& c : cases) {
    TempFile file(c.input);
    EXPECT_EQ(ReadUtf8Char(file.get()), c.value) << Describe(c.input, NoCell);
    EXPECT_EQ(file.Rest(), c.rest) << Describe(c.input, NoCell);
  }
  EXPECT_EQ(ReadUtf8Char(nullptr), -1);
}

}  // namespace
