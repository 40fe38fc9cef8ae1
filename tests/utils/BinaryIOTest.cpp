/*
 * Checks binary input and output at three levels: fixed-width stream readers and writers, readers
 * from memory, and the format-driven loadstruct and savestruct. Most cases put known bytes into a
 * temporary file, move them through one call, and compare the returned byte count, the values and
 * the place where the stream stands afterwards. Destinations are often filled with a pattern
 * first, so that bytes left untouched can be told from bytes that were written. Error texts go to
 * standard output, so the tests that expect them capture it around the call.
 */
#include "utils/BinaryIO.h"

#include <gtest/gtest.h>

#include "tests/support/TempFile.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

using namespace std::string_view_literals;

namespace {

// Each byte becomes two hex digits and a blank, the last one included, so expected texts end in a
// blank too: the bytes 3F 00 give "3F 00 ". Comparing this form makes zero bytes and unprintable
// ones visible in a failure.
std::string Hex(std::string_view bytes) {
  std::string text;
  char part[4];
  for (char c : bytes) {
    // Without the cast a char of 0xFE, where char is signed, would widen to a negative int and
    // print as FFFFFFFE, cut to "FFF" by the four-byte buffer. Two digits, a blank and the
    // terminator fill that buffer exactly.
    std::snprintf(part, sizeof part, "%02X ", static_cast<unsigned char>(c));
    text += part;
  }
  return text;
}

// Calls a reader into a destination of its own type and widens what it got.
template <typename T>
std::size_t Widened(std::size_t (*read)(T*, FILE*), FILE* stream, u64& value) {
  // T is deduced from the reader's signature, so the reader gets a destination of exactly its own
  // width, never a pointer into the wider u64, where the bytes' place would depend on the host.
  T destination = 0;
  std::size_t got = read(&destination, stream);
  value = destination;
  return got;
}

TEST(BinaryIOTest, ReadersFollowTheirByteOrder) {
  // The '!' is a ninth byte behind the widest field, so bytes[c.width] exists after an 8-byte read
  // too and can be compared with the next byte of the stream.
  constexpr std::string_view bytes = "\x12\x34\x56\x78\x9A\xBC\xDE\xF0!"sv;
  struct Case {
    const char* name;
    std::size_t (*read)(FILE*, u64&);
    std::size_t width;
    u64 expected;
  } cases[] = {
      {"LE16", [](FILE* f, u64& v) { return Widened(ReadLE16, f, v); }, 2, 0x3412},
      {"BE16", [](FILE* f, u64& v) { return Widened(ReadBE16, f, v); }, 2, 0x1234},
      {"LE32", [](FILE* f, u64& v) { return Widened(ReadLE32, f, v); }, 4, 0x78563412},
      {"BE32", [](FILE* f, u64& v) { return Widened(ReadBE32, f, v); }, 4, 0x12345678},
      {"LE64", [](FILE* f, u64& v) { return Widened(ReadLE64, f, v); }, 8, 0xF0DEBC9A78563412},
      {"BE64", [](FILE* f, u64& v) { return Widened(ReadBE64, f, v); }, 8, 0x123456789ABCDEF0},
  };
  for (const Case& c : cases) {
    TempFile file(bytes);
    u64 value = 0;
    EXPECT_EQ(c.read(file.get(), value), c.width) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
    EXPECT_EQ(file.Next(), static_cast<unsigned char>(bytes[c.width])) << c.name << ": exactly its width consumed";
  }
}

TEST(BinaryIOTest, ShortReadsReportTheCountAndKeepTheBytesNotRead) {
  {
    TempFile file("\x11\x22\x33"sv);
    // Three bytes fill the low end, 11 first, and AA survives from the old value. The second read
    // finds the file at its end, returns 0 and changes nothing.
    u32 value = 0xAABBCCDD;
    EXPECT_EQ(ReadLE32(&value, file.get()), 3u);
    EXPECT_EQ(value, 0xAA332211u) << "the high byte was not in the file";
    EXPECT_EQ(ReadLE32(&value, file.get()), 0u);
    EXPECT_EQ(value, 0xAA332211u);
  }
  {
    TempFile file("\x11"sv);
    u16 value = 0xBEEF;
    EXPECT_EQ(ReadBE16(&value, file.get()), 1u);
    EXPECT_EQ(value, 0x11EF) << "the first byte of a big-endian field is the high one";
  }
  {
    TempFile file("\x01\x02\x03\x04\x05"sv);
    // The five bytes land in the five high places, since the field is big-endian, and the three
    // low bytes keep their FF.
    u64 value = 0xFFFFFFFFFFFFFFFF;
    EXPECT_EQ(ReadBE64(&value, file.get()), 5u);
    EXPECT_EQ(value, 0x0102030405FFFFFFu);
  }
}

TEST(BinaryIOTest, NullArgumentsMoveNothing) {
  TempFile file("\x01\x02"sv);
  // The stream is valid here and only the destination is missing, so the reader has to refuse
  // before it reads; the check for 0x01 further down would otherwise see a later byte.
  EXPECT_EQ(ReadLE16(nullptr, file.get()), 0u);
  u16 value = 7;
  EXPECT_EQ(ReadBE16(&value, nullptr), 0u);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(WriteLE32(1, nullptr), 0u);
  EXPECT_EQ(file.Next(), 0x01) << "nothing was consumed";
  EXPECT_EQ(GetLE16(nullptr), 0);
  EXPECT_EQ(GetLE32(nullptr), 0u);
}

TEST(BinaryIOTest, WritersFollowTheirByteOrder) {
  struct Case {
    const char* name;
    // The lambdas capture nothing and so convert to plain function pointers, which lets writers
    // with different parameter types share one table.
    std::size_t (*write)(FILE*);
    std::string_view expected;
  } cases[] = {
      {"LE16 keeps the low 16 bits", [](FILE* f) { return WriteLE16(0x12345, f); }, "\x45\x23"sv},
      {"LE16 of a negative int", [](FILE* f) { return WriteLE16(-2, f); }, "\xFE\xFF"sv},
      {"BE16", [](FILE* f) { return WriteBE16(0xABCD, f); }, "\xAB\xCD"sv},
      {"LE32", [](FILE* f) { return WriteLE32(0x01020304, f); }, "\x04\x03\x02\x01"sv},
      {"BE32", [](FILE* f) { return WriteBE32(0x01020304, f); }, "\x01\x02\x03\x04"sv},
      {"LE64", [](FILE* f) { return WriteLE64(0x0102030405060708, f); }, "\x08\x07\x06\x05\x04\x03\x02\x01"sv},
      {"BE64", [](FILE* f) { return WriteBE64(0x0102030405060708, f); }, "\x01\x02\x03\x04\x05\x06\x07\x08"sv},
  };
  for (const Case& c : cases) {
    TempFile file;
    EXPECT_EQ(c.write(file.get()), c.expected.size()) << c.name;
    EXPECT_EQ(Hex(file.Contents()), Hex(c.expected)) << c.name;
  }
}

TEST(BinaryIOTest, MemoryReadersAreLittleEndianAtAnyAlignment) {
  const u8 block[] = {0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
  // The fields start at odd offsets within the block, so a reader may not count on alignment.
  // Offset 5 holds 34 12, which is 0x1234 with the low byte first.
  EXPECT_EQ(GetLE16(block + 5), 0x1234);
  EXPECT_EQ(GetLE32(block + 1), 0xFFFFFFFEu);
  EXPECT_EQ(static_cast<i32>(GetLE32(block + 1)), -2) << "the structure code's markers compare as signed";
  const char text[] = "AB";
  // Plain char data is taken as well: 'A' is 0x41 and becomes the low byte, 'B' is 0x42 and
  // becomes the high one.
  EXPECT_EQ(GetLE16(text), 0x4241);
}

TEST(LoadStructTest, ArrayAndWordFromTheDesignExample) {
  TempFile file("abc\x34\x12"sv);
  u8 name[3] = {};
  u16 word = 0;
  // Digits after "a" give the array's length in bytes, and the next letter starts a new field: 3
  // bytes for the name and 2 for the word make 5.
  EXPECT_EQ(loadstruct(file.get(), "a3w", name, &word), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 3), "abc");
  EXPECT_EQ(word, 0x1234);
}

TEST(LoadStructTest, EveryLetterReadsItsFieldInItsByteOrder) {
  // One field per letter, each a distinct pattern so that a wrong width or order shows.
  TempFile file(
      "\x81"                              // b
      "\x82"                              // B
      "\x01\x02"                          // w
      "\x01\x02"                          // W
      "\x01\x02\x03\x04"                  // d
      "\x01\x02\x03\x04"                  // D
      "\x00\x00\x80\x3F"                  // f 1.0
      "\xC0\x00\x00\x00"                  // F -2.0
      "\x00\x00\x00\x00\x00\x00\xF8\x3F"  // e 1.5
      "\x40\x04\x00\x00\x00\x00\x00\x00"  // E 2.5
      "\x01\x02\x03\x04\x05\x06\x07\x08"  // q
      "\x01\x02\x03\x04\x05\x06\x07\x08"  // Q
      "\xFF\xFF"                          // w into an i16
      "xyz"sv);                           // A3 into a char array
  // Signed and unsigned destinations are mixed on purpose of coverage: a letter fixes width and
  // byte order, while the destination's type decides how the bits read, so FF FF gives -1 in the
  // i16.
  u8 b = 0;
  char upperB = 0;
  u16 w = 0, upperW = 0;
  u32 d = 0, upperD = 0;
  float f = 0, upperF = 0;
  double e = 0, upperE = 0;
  u64 q = 0;
  i64 upperQ = 0;
  i16 signedWord = 0;
  // One char more than A3 reads; it keeps its zero and ends the string for the comparison below.
  char text[4] = {};
  EXPECT_EQ(loadstruct(file.get(), "bBwWdDfFeEqQwA3", &b, &upperB, &w, &upperW, &d, &upperD, &f, &upperF, &e, &upperE,
                       &q, &upperQ, &signedWord, text),
            1 + 1 + 2 + 2 + 4 + 4 + 4 + 4 + 8 + 8 + 8 + 8 + 2 + 3u);
  EXPECT_EQ(b, 0x81);
  // Compared with a char literal because plain char may be signed, and then 0x82 as an int would
  // not be equal.
  EXPECT_EQ(upperB, '\x82');
  EXPECT_EQ(w, 0x0201);
  EXPECT_EQ(upperW, 0x0102);
  EXPECT_EQ(d, 0x04030201u);
  EXPECT_EQ(upperD, 0x01020304u);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(upperF, -2.0f);
  EXPECT_EQ(e, 1.5);
  EXPECT_EQ(upperE, 2.5);
  EXPECT_EQ(q, 0x0807060504030201u);
  EXPECT_EQ(upperQ, 0x0102030405060708);
  EXPECT_EQ(signedWord, -1);
  EXPECT_STREQ(text, "xyz");
}

TEST(LoadStructTest, UnknownLetterTakesNoArgument) {
  // The sv suffix takes the length from the literal itself, so the zero bytes in it count; as a C
  // string it would end at the first of them.
  TempFile file("\x01\x00\x02\x00"sv);
  u16 first = 0, second = 0;
  testing::internal::CaptureStdout();
  // The unknown 'x' is reported but uses up neither an argument nor a byte, so the second "w"
  // still pairs with the second destination and reads 02 00.
  std::size_t total = loadstruct(file.get(), "wxw", &first, &second);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(total, 4u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(output, "Error: Unknown character 'x' in loadstruct!\n");
}

TEST(LoadStructTest, DigitsBelongOnlyToArrays) {
  TempFile file("\x01\x00\x02\x00"sv);
  u16 first = 0, second = 0;
  testing::internal::CaptureStdout();
  // The '2' does not belong to the "w" before it and is treated as an unknown letter of its own,
  // so the two words are read as if it were not there.
  EXPECT_EQ(loadstruct(file.get(), "w2w", &first, &second), 4u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Unknown character '2' in loadstruct!\n");
  EXPECT_EQ(second, 2);

  TempFile again("\x05\x00"sv);
  u8 none[1] = {9};
  u16 word = 0;
  // The empty array still takes its argument. If it did not, the word would be matched with the
  // wrong destination.
  EXPECT_EQ(loadstruct(again.get(), "aw", none, &word), 2u) << "\"a\" without digits is an empty array";
  EXPECT_EQ(none[0], 9);
  EXPECT_EQ(word, 5);
}

TEST(LoadStructTest, LongArrayStoresWhatFitsButReadsTheWholeField) {
  // The guard lies right behind the destination: an array field that wrote past its destination
  // would change it.
  struct {
    u8 bytes[4];
    u8 guard[4];
  } target = {{0, 0, 0, 0}, {0xEE, 0xEE, 0xEE, 0xEE}};
  TempFile file("ABCDEFGH\x07\x00"sv);
  u16 after = 0;
  // All 8 bytes of the field are consumed though only 4 are stored, and the word behind them adds
  // 2, hence 10. The return value counts bytes read, not bytes kept.
  EXPECT_EQ(loadstruct(file.get(), "a8w", target.bytes, &after), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(target.bytes), 4), "ABCD");
  EXPECT_EQ(Hex({reinterpret_cast<char*>(target.guard), 4}), "EE EE EE EE ");
  EXPECT_EQ(after, 7) << "the field after the array is read from behind all of its bytes";

  TempFile big(std::string(1000, 'x') + std::string("\x09\x00"sv));
  // The span covers only the first two bytes of the array, so the 'C' stored by the load above
  // must still be in the third.
  std::span<u8> view(target.bytes, 2);
  EXPECT_EQ(loadstruct(big.get(), "a1000w", view, &after), 1002u) << "longer than any scratch buffer";
  EXPECT_EQ(after, 9);
  EXPECT_EQ(target.bytes[2], 'C') << "a span limits the destination too";
}

TEST(LoadStructTest, ArrayCutShortByTheEndOfTheFile) {
  TempFile file("xy"sv);
  u8 bytes[4] = {1, 1, 1, 1};
  u16 word = 0x5555;
  // The array gets the two bytes there are and keeps its old 1s behind them; nothing is left for
  // the word, which keeps 0x5555.
  EXPECT_EQ(loadstruct(file.get(), "a4w", bytes, &word), 2u);
  EXPECT_EQ(bytes[1], 'y');
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(word, 0x5555);

  // 2^64 would wrap to an empty array; a length beyond any file reads to its end instead.
  TempFile rest("0123456789"sv);
  // Ten bytes are read and counted, but the destination holds four, so it ends up with "0123".
  EXPECT_EQ(loadstruct(rest.get(), "a18446744073709551616", bytes), 10u);
  EXPECT_EQ(bytes[3], '3');
}

TEST(LoadStructTest, ShortScalarReadKeepsTheOldBytes) {
  TempFile file("\x01\x02\x03\x04\x05\x06"sv);
  u32 first = 0, second = 0xAABBCCDD;
  // The first field takes 4 of the 6 bytes. The second gets 05 and 06 as its low half and keeps
  // AABB above them, and the total is 6 where a whole record would give 8.
  EXPECT_EQ(loadstruct(file.get(), "dd", &first, &second), 6u) << "callers see the record is short";
  EXPECT_EQ(second, 0xAABB0605u);
}

TEST(LoadStructTest, ArgumentThatDoesNotFitMovesNothing) {
  struct Case {
    const char* format;
    // Each lambda declares a destination of the type under test, since the check works on the
    // argument's type and size. The cases include equal widths of different kinds, such as a float
    // for "d", an array for a scalar letter and the reverse, a null pointer and a missing
    // argument.
    std::size_t (*load)(FILE*, const char*);
    const char* message;
  } cases[] = {
      {"w", [](FILE* f, const char* fmt) { u32 x = 0; return loadstruct(f, fmt, &x); },
       "Error: Argument 1 does not fit 'w' in loadstruct!\n"},
      {"d", [](FILE* f, const char* fmt) { float x = 0; return loadstruct(f, fmt, &x); },
       "Error: Argument 1 does not fit 'd' in loadstruct!\n"},
      {"f", [](FILE* f, const char* fmt) { u32 x = 0; return loadstruct(f, fmt, &x); },
       "Error: Argument 1 does not fit 'f' in loadstruct!\n"},
      {"e", [](FILE* f, const char* fmt) { u32 x = 0; return loadstruct(f, fmt, &x); },
       "Error: Argument 1 does not fit 'e' in loadstruct!\n"},
      {"a2", [](FILE* f, const char* fmt) { u8 x = 0; return loadstruct(f, fmt, &x); },
       "Error: Argument 1 does not fit 'a' in loadstruct!\n"},
      {"b", [](FILE* f, const char* fmt) { u8 x[1] = {}; return loadstruct(f, fmt, x); },
       "Error: Argument 1 does not fit 'b' in loadstruct!\n"},
      {"b", [](FILE* f, const char* fmt) { return loadstruct(f, fmt, static_cast<u8*>(nullptr)); },
       "Error: Argument 1 does not fit 'b' in loadstruct!\n"},
      {"ww", [](FILE* f, const char* fmt) { u16 x = 0; return loadstruct(f, fmt, &x); },
       "Error: No argument left for 'w' in loadstruct!\n"},
  };
  for (const Case& c : cases) {
    TempFile file("\x01\x02\x03\x04\x05\x06\x07\x08"sv);
    testing::internal::CaptureStdout();
    std::size_t total = c.load(file.get(), c.format);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.format;
    // In "ww" the first word has its destination and is read, so 2 bytes are gone and 0x03 is
    // next. In the other cases the very first field is refused and the stream still stands on
    // 0x01.
    bool twoWords = std::string_view(c.format) == "ww";
    EXPECT_EQ(total, twoWords ? 2u : 0u) << c.format;
    EXPECT_EQ(file.Next(), twoWords ? 0x03 : 0x01) << c.format << ": the stream stays where the field began";
  }
}

TEST(LoadStructTest, DestinationsAreCheckedByType) {
  // Forms that would let a field write out of bounds or nowhere do not compile at all.
  static_assert(!std::is_constructible_v<StructField, const u16*>);
  static_assert(!std::is_constructible_v<StructField, const u8 (&)[4]>);
  static_assert(!std::is_constructible_v<StructField, u16>);
  // A bool is one byte wide, but only 0 and 1 are valid in it, while a byte read from a file can
  // be anything.
  static_assert(!std::is_constructible_v<StructField, bool*>);
  static_assert(!std::is_constructible_v<StructField, u16 (&)[2]>);
  static_assert(!std::is_constructible_v<StructField, std::span<const u8>>);
  static_assert(!std::is_constructible_v<StructValue, const u8*>, "a source without a length");
  // A byte array keeps its length rather than decaying to a one-byte destination.
  u8 bytes[5];
  // The array converts with its bound intact, which is what lets loadstruct limit how much of a
  // long field it stores.
  EXPECT_EQ(StructField(bytes).kind, StructField::Kind::Bytes);
  EXPECT_EQ(StructField(bytes).size, 5u);
}

TEST(SaveStructTest, FloatsAreWrittenAsFloatInEitherOrder) {
  struct Case {
    const char* format;
    // The value is a double even for "f" and "F", so the letter alone decides the width written:
    // 1.0 becomes the four bytes of 3F800000, reversed for "f".
    double value;
    std::string_view expected;
  } cases[] = {
      {"f", 1.0, "\x00\x00\x80\x3F"sv},
      {"F", 1.0, "\x3F\x80\x00\x00"sv},
      {"f", -2.5, "\x00\x00\x20\xC0"sv},
      {"e", 1.5, "\x00\x00\x00\x00\x00\x00\xF8\x3F"sv},
      {"E", 1.5, "\x3F\xF8\x00\x00\x00\x00\x00\x00"sv},
  };
  for (const Case& c : cases) {
    TempFile file;
    EXPECT_EQ(savestruct(file.get(), c.format, c.value), c.expected.size()) << c.format;
    EXPECT_EQ(Hex(file.Contents()), Hex(c.expected)) << c.format << " " << c.value;
  }
  TempFile single;
  EXPECT_EQ(savestruct(single.get(), "F", 0.5f), 4u) << "a float value is taken too";
  EXPECT_EQ(Hex(single.Contents()), "3F 00 00 00 ");
}

TEST(SaveStructTest, IntegersKeepTheirLowBytes) {
  TempFile file;
  std::size_t total =
      savestruct(file.get(), "bwWdDqQ", 0x141, -2, 0x10203, u32{0x01020304}, 0x0A0B0C0D, -1, u64{0x0102030405060708});
  // Each integer is cut or extended to its field: 0x141 leaves 41, 0x10203 leaves 02 03 in "W",
  // and the int -1 is sign-extended to eight FF bytes in "q".
  EXPECT_EQ(total, 1 + 2 + 2 + 4 + 4 + 8 + 8u);
  EXPECT_EQ(Hex(file.Contents()),
            "41 "
            "FE FF "
            "02 03 "
            "04 03 02 01 "
            "0A 0B 0C 0D "
            "FF FF FF FF FF FF FF FF "
            "01 02 03 04 05 06 07 08 ");
}

TEST(SaveStructTest, ArraysArePaddedNotOverread) {
  const u8 three[3] = {1, 2, 3};
  TempFile file;
  // Short sources are filled up with zeros and long ones are cut: 5 + 2 + 0 + 3 bytes. "A0" writes
  // nothing but takes the second "three"; otherwise "a3" would get that array instead of the span.
  EXPECT_EQ(savestruct(file.get(), "a5a2A0a3", three, "GIF", three, std::span<const u8>(three, 1)), 10u);
  EXPECT_EQ(Hex(file.Contents()),
            "01 02 03 00 00 "  // a5 from 3 bytes
            "47 49 "           // a2 from "GIF"
            "01 00 00 ");      // a3 from a 1-byte span
}

TEST(SaveStructTest, MismatchesAndUnknownLettersWriteNothingForTheirField) {
  TempFile file;
  testing::internal::CaptureStdout();
  // A value that does not fit is passed over together with its argument, unlike an unknown letter,
  // which takes none. So 2.0 is dropped with the second "w", and "b" gets 3. The messages number
  // the arguments, not the letters: the third letter is argument 2.
  std::size_t total = savestruct(file.get(), "wxwbf", 1, 2.0, 3, 4);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(total, 1 + 2u);
  EXPECT_EQ(Hex(file.Contents()), "01 00 03 ");
  EXPECT_EQ(output,
            "Error: Unknown character 'x' in savestruct!\n"
            "Error: Argument 2 does not fit 'w' in savestruct!\n"
            "Error: Argument 4 does not fit 'f' in savestruct!\n");
}

TEST(SaveStructTest, RecordsRoundTripThroughLoadStruct) {
  // The Palm database header: mixed arrays and big-endian fields.
  const char* format = "a32WWDDDDDDa4a4DDW";
  // The rest of the array is zero, so all 32 bytes have defined contents and the copy read back is
  // terminated.
  char name[32] = "Memo";
  const char type[4] = {'D', 'A', 'T', 'A'};
  const char creator[4] = {'m', 'e', 'm', 'o'};
  TempFile file;
  // The length follows from the format: 32 for the name, 2 + 2, six times 4, 4 + 4 for the two
  // tags, 4 + 4, and 2 make 78.
  EXPECT_EQ(savestruct(file.get(), format, name, 0x18, 1, 0xC0FFEE, 2, 3, 4, 5, 6, type, creator, 7, 8, 9), 78u);
  // Besides going back to the start, this is the repositioning that C requires between writing to
  // a stream and reading from it.
  std::rewind(file.get());
  char nameBack[32] = {};
  u16 attributes = 0, version = 0, records = 0;
  u32 created = 0, modified = 0, backup = 0, modification = 0, appInfo = 0, sortInfo = 0, seed = 0, next = 0;
  char typeBack[4] = {}, creatorBack[4] = {};
  EXPECT_EQ(loadstruct(file.get(), format, nameBack, &attributes, &version, &created, &modified, &backup, &modification,
                       &appInfo, &sortInfo, typeBack, creatorBack, &seed, &next, &records),
            78u);
  EXPECT_STREQ(nameBack, "Memo");
  EXPECT_EQ(attributes, 0x18);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(created, 0xC0FFEEu);
  EXPECT_EQ(sortInfo, 6u);
  // The four tag bytes fill their array and leave no terminator, so the comparison gives the
  // length itself.
  EXPECT_EQ(std::string_view(typeBack, 4), "DATA");
  EXPECT_EQ(std::string_view(creatorBack, 4), "memo");
  EXPECT_EQ(next, 8u);
  EXPECT_EQ(records, 9);
}

}  // namespace
