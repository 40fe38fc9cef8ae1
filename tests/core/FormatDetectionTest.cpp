// Format detection on small hand-made files: what each check recognises, what wins when several do,
// and that short, truncated or lying files neither crash detection nor move it off the file.
#include "core/FormatDetection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "core/ExitProgram.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "equations/MtefCheck.h"
#include "readers/ReaderList.h"
#include "readers/markup/MarkupChecks.h"
#include "readers/office/OfficeChecks.h"
#include "readers/wordperfect/WpChecks.h"

namespace {

// Keeps the low 16 bits of the value and drops the rest, low byte first: 0x1234 gives the bytes 34
// 12. The braces pick the string constructor that takes a list of characters, so the result has
// two bytes even when one or both are zero.
std::string Le16(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }
// Low word first, then high word, so 0x00020000 becomes 00 00 02 00.
std::string Le32(u32 value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }
// Built from a count because a literal handed over as a C string would end at its first zero byte.
// The builders below rely on the exact length for their offsets.
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
// What the view holds from its cursor on.
std::string Rest(const ByteView& view) {
  // Copies by iterator range, so zero bytes survive and the result compares byte for byte with a
  // string the test built.
  std::span<const u8> bytes = view.Rest().Bytes();
  return {bytes.begin(), bytes.end()};
}

// The 16-byte header of WordPerfect 5.x, 6.x, Macintosh and graphics files.
std::string WpHeader(u8 product, u8 type, u8 major, u8 minor, u16 encryption, u32 documentOffset) {
  // The document offset comes straight after the four magic bytes, before product and type,
  // although it is the last parameter. The sum is 4 + 4 + 4 + 2 + 2 = 16 bytes, and the last word
  // is always zero here. Tests that pass offset 16 with nothing behind the header depend on that
  // length.
  return "\xFFWPC" + Le32(documentOffset) +
         std::string{static_cast<char>(product), static_cast<char>(type), static_cast<char>(major),
                     static_cast<char>(minor)} +
         Le16(encryption) + Le16(0);
}

// A WordPerfect file of 48 bytes whose document area starts at 32.
std::string WpFile(u8 product, u8 type, u8 major, u8 minor, u16 encryption = 0) {
  // The 16 zero bytes fill the gap between the end of the header and offset 32, and the text adds
  // another 16 bytes. The offset is fixed in the header, so the padding must keep its size if the
  // document is to start where the header says.
  return WpHeader(product, type, major, minor, encryption, 32) + Zeros(16) + "Document text.\n\n";
}

// The header of an "Equation Native" stream followed by data of the given bytes.
std::string EquationNative(const std::string& data, u32 dataLength) {
  // The first word gives the header's own length, and the fields add up to it: 2 + 4 + 2 + 4 + 16
  // = 28. The data length is a separate parameter so that a test can state one that disagrees with
  // the data, as the row with size() + 1 does.
  return Le16(28) + Le32(0x00020000) + Le16(0xC1C1) + Le32(dataLength) + Zeros(16) + data;
}
// The explicit length 5 keeps the zero third byte. Bytes four and five, 06 and 07, come back as
// version 0x0607 in the table, and replacing the leading 05 by 09 lowers the expected score from
// 1024 to 1. This constant and the group constants must stay above the two tables, because the
// tables are built from them and objects in one source file are initialised in order of
// definition.
const std::string MtefData = std::string("\x05\x01\x00\x06\x07", 5) + "\x0A\x01\x00\x02\x83\x00";

// A Word file information block of 128 bytes: its magic and version words, and at offset 64 the
// size of the file as a Word 8 file gives it.
// The text in UTF-16 of the byte order.
std::string Utf16(std::u16string_view text, bool big) {
  // Each code unit becomes two bytes and no byte order mark is added, so a test that wants one has
  // to write it. In little-endian order "He" gives 48 00 65 00, whose second word is 0x0065 = 101,
  // the same number that WordFib gets for a Word 6 block.
  std::string bytes;
  for (char16_t c : text) {
    const char low = static_cast<char>(c & 0xFF);
    const char high = static_cast<char>(c >> 8);
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// The two words and 60 zero bytes put the size field at offset 64, and the padding then brings the
// block to 128 bytes. The default size is therefore the true one, while passing 129 makes the
// block contradict the file it stands in.
std::string WordFib(u16 magic, u16 fib, u32 sizeField = 128) {
  std::string bytes = Le16(magic) + Le16(fib) + Zeros(60) + Le32(sizeField);
  return bytes + Zeros(128 - bytes.size());
}

// An EMF header record: type 1, record size, the signature " EMF" at offset 40.
std::string EmfHeader(std::size_t fileSize) {
  // The parts add up to the stated record size: 4 + 4 + 32 + 4 + 44 = 88. The signature fills
  // offsets 40 to 43, so cutting to 44 bytes keeps it whole and cutting to 43 loses its last
  // letter; the tables use both as the two sides of that limit.
  std::string bytes = Le32(1) + Le32(88) + Zeros(32) + " EMF" + Zeros(44);
  return bytes.substr(0, fileSize);
}

// Fixed-length WordPerfect 4.x/1.x groups: the code, data bytes and the code again.
std::string Group(u8 code, const std::string& data) {
  // The whole group is two bytes longer than its data: two data bytes make a group of 4, four make
  // one of 6. The data length alone therefore decides for which version the closing code stands in
  // the right place.
  std::string c(1, static_cast<char>(code));
  return c + data + c;
}
// Three groups that both versions size alike (0xC1: 4 bytes).
const std::string CommonGroups = Group(0xC1, "ab") + Group(0xC1, "cd") + Group(0xC1, "ef");
// Code 0xC0 opens a group of 6 bytes in 4.x and of 10 bytes in 1.x.
const std::string Wp4Only = Group(0xC0, "1234");
// Read with the 4.x size, this group should close five bytes after it opens, but the digit 5
// stands there, so it tells 1.x from 4.x. Its data must not contain the code 0xC0, least of all at
// that place.
const std::string Wp1Only = Group(0xC0, "12345678");

// Everything one run of detection leaves behind, gathered so that a test can check it after the
// view is gone. The position starts at -1, which no view can report, so a value that was never
// filled in does not pass for the start of the file.
struct Detection {
  DetectionResult result = DetectionResult::NotDetected;
  FormatInfo record;
  long position = -1;    // where the stream stands afterwards
  std::string messages;  // what went to MessageStream
};

// Captures MessageStream and restores the settings that detection reads.
class FormatDetectionTest : public ::testing::Test {
 protected:
  // The message stream and the verbosity belong to the whole program, not to the fixture, so their
  // old values are saved before they are replaced. Tests may then change either one freely, even
  // to a null stream, because TearDown puts both back.
  void SetUp() override {
    RegisterAllReaders();
    savedMessages_ = ThisRun().MessageStream;
    savedVerbosity_ = EditSettings().Verbosity;
    messages_ = std::tmpfile();
    ASSERT_NE(messages_, nullptr);
    ThisRun().MessageStream = messages_;
    // Verbosity 1 lets the warnings through that several tests compare word for word; with 0 the
    // encryption warning stays away, as WordPerfectWarnings shows.
    EditSettings().Verbosity = 1;
  }
  void TearDown() override {
    // The old stream goes back before the temporary file is closed, so that the run state does not
    // keep pointing to a closed file. Closing also deletes the file, since it came from tmpfile.
    ThisRun().MessageStream = savedMessages_;
    EditSettings().Verbosity = savedVerbosity_;
    std::fclose(messages_);
  }

  // Calls RunFormatChecks rather than DetectFormat, because DetectFormat ends the program for some
  // WordPerfect types while this call returns a result that can be compared. The view refers to
  // the caller's bytes only during this call. It may be called many times in one test, and each
  // result holds the messages of its own run alone.
  Detection Detect(const std::string& bytes) {
    ByteView input(bytes);
    Detection detection;
    std::rewind(messages_);
    // Empties the file of what an earlier call in the same test wrote. The rewind has to come as
    // well: with the old position kept, the next warning would be written behind a gap of zero
    // bytes.
    if (ftruncate(fileno(messages_), 0) != 0) ADD_FAILURE() << "cannot empty the message file";
    detection.result = RunFormatChecks(input, &detection.record);
    detection.position = static_cast<long>(input.Position());
    // A stream that was written to must be flushed or repositioned before it is read. The next
    // call begins with a rewind, which in the same way makes the change from reading back to
    // writing legal.
    std::fflush(messages_);
    std::rewind(messages_);
    // The character is held as an int so that a byte 0xFF is not taken for EOF.
    for (int c = std::fgetc(messages_); c != EOF; c = std::fgetc(messages_)) detection.messages += static_cast<char>(c);
    return detection;
  }

 private:
  FILE* messages_ = nullptr;
  // Not owned: the stream that was in use before the test, which the fixture puts back but does
  // not close.
  FILE* savedMessages_ = nullptr;
  int savedVerbosity_ = 0;
};

// One row of the table of recognised files: the input and the record expected for it. The bytes
// are a std::string because many rows contain zero bytes, which a plain C string could not carry.
struct Case {
  const char* name;
  std::string bytes;
  const char* longName;
  const char* readerName;
  const char* extension;
  // High byte major, low byte minor, as detection reports them rather than as the header stores
  // them. Header major 0 with minor 1 gives 0x501. Header major 2 gives 0x601 for minor 1, but
  // 0x700 for minor 2 and 0x702 for minor 4.
  u16 version;
  // Compared exactly, which works because the scores in the table are small whole numbers or 0.5,
  // and a float holds those without rounding. The 0.5 belongs to text without a byte order mark,
  // so a check that scores 1 beats it.
  float score;
  // Also the expected position of the stream after detection. It is 0 for WordPerfect files that
  // are known but have no reader, such as the dictionary, even though their header states 32.
  u32 documentStart;
};

const char* const OleName = "OLE Stream (might be Word or encapsulated WP)";

// Files that detection recognises, and what it makes of them. The version of a check that sets
// none is what the check before it left in the record (the metafile check runs after the Word
// check, T602 after the 1.x statistics).
const Case Detected[] = {
    {"WordPerfect 5.1", WpFile(1, 10, 0, 1), "WordPerfect Document", "WP5.x", "WP", 0x501, 5, 32},
    {"WordPerfect 5.0 with a password", WpFile(1, 10, 0, 0, 0x1234), "Password-protected WordPerfect Document",
     "WP5.x encrypted", "WP", 0x500, 5, 32},
    {"WordPerfect 6.1", WpFile(1, 10, 2, 1), "WordPerfect Document", "WP6.x", "WP", 0x601, 5, 32},
    {"WordPerfect 7 counts its minor on from 2", WpFile(1, 10, 2, 2), "WordPerfect Document", "WP6.x", "WP", 0x700, 5,
     32},
    {"WordPerfect 8", WpFile(1, 10, 2, 4), "WordPerfect Document", "WP6.x", "WP", 0x702, 5, 32},
    {"WordPerfect 6 with a password", WpFile(1, 10, 2, 0, 7), "Password-protected WordPerfect Document",
     "WP6.x encrypted", "WP", 0x600, 5, 32},
    {"unknown WordPerfect major version", WpFile(1, 10, 3, 1), "WordPerfect Document", "WP6.x", "WP", 0x801, 5, 32},
    {"document area at the very end", WpHeader(1, 10, 0, 1, 0, 16), "WordPerfect Document", "WP5.x", "WP", 0x501, 5,
     16},
    {"WordPerfect 5.2 Far East", WpFile(1, 58, 0, 2), "WP5.2 Far east", "WP5.FarEast", "WP", 0x502, 5, 32},
    {"WordPerfect graphics", WpFile(1, 22, 2, 7), "WordPerfect Graphics file", "WPG", "WPG", 0x200, 5, 0},
    {"Macintosh 3.5", WpFile(1, 44, 3, 5), "Macintosh WP2,3.x document", "WP3.x", "WP", 0x305, 3, 32},
    {"Macintosh 2.1", WpFile(1, 44, 2, 1), "Macintosh WP2,3.x document", "WP3.x", "WP", 0x201, 2, 32},
    // Its major version is its score, which the headerless checks must not beat with their counts.
    {"Macintosh 2.1 whose text looks like 4.x codes",
     WpFile(1, 44, 2, 1) + "\xFF" + CommonGroups + Wp4Only + CommonGroups, "Macintosh WP2,3.x document", "WP3.x", "WP",
     0x201, 2, 32},
    {"Macintosh 3.0 with a password", WpFile(1, 44, 3, 0, 0x4321), "Password-protected WordPerfect Document",
     "WP3.x encrypted", "WP", 0x300, 3, 32},
    {"Macintosh major 0 is no Macintosh document", WpFile(1, 44, 0, 1), "Macintosh WP2,3.x document", "", "WP", 0, 5,
     0},
    {"Macintosh major 5 is no Macintosh document", WpFile(1, 44, 5, 1), "Macintosh WP2,3.x document", "", "WP", 0, 5,
     0},
    {"dictionary: known but not converted", WpFile(1, 11, 0, 0), "Dictionary file", "", "WP", 0, 5, 0},
    {"file type without a name", WpFile(1, 50, 0, 0), "Unknown type", "", "WP", 0, 5, 0},
    {"document of another product", WpFile(2, 10, 0, 1), "WordPerfect Document", "", "WP", 0, 5, 0},
    {"WordPerfect 4.x with a password", "\xFE\xFF\x61\x61\x12\x34 ciphertext", "WP4.x enc", "WP4.x encrypted", "WP",
     0x401, 4, 0},
    {"compound file", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + Zeros(504), OleName, "OLE Stream", "OLE", 0, 1, 0},
    {"PNG", "\x89PNG\r\n\x1A\n" + Zeros(8), "PNG image", "PNG", "PNG", 0, 1, 0},
    {"BMP", "BM" + Le32(70) + Zeros(64), "BMP image", "BMP", "BMP", 0, 1, 0},
    {"UTF-16 little-endian", std::string("\xFF\xFE<\0h\0", 6), "Unicode Text", "UNICODE", "TXT", 0, 1, 0},
    {"UTF-16 little-endian mark alone", "\xFF\xFE", "Unicode Text", "UNICODE", "TXT", 0, 1, 0},
    {"UTF-16 big-endian", std::string("\xFE\xFF\0<\0h", 6), "Unicode High Endian Text", "HIENDUNICODE", "TXT", 0, 1, 0},
    {"UTF-8 with its mark", "\xEF\xBB\xBFHello", "Unicode UTF8 Text", "UTF8", "TXT", 0, 1, 0},
    {"UTF-8 mark alone", "\xEF\xBB\xBF", "Unicode UTF8 Text", "UTF8", "TXT", 0, 1, 0},
    {"PostScript", "%!PS-Adobe-3.0\n%%EOF\n", "PostScript file", "PS", "PS", 0, 1, 0},
    {"HTML", "<html><body>x</body></html>", "HTML", "HTML", "htm", 0, 1, 0},
    {"HTML with attributes after blanks and a DOCTYPE", "\r\n  <!DOCTYPE html>\n<HTML lang=\"en\">\n", "HTML", "HTML",
     "htm", 0, 1, 0},
    {"HTML after META tags", "<meta http-equiv=\"x\">\n<META>\n<html>", "HTML", "HTML", "htm", 0, 1, 0},
    {"HTML after a long comment that holds \">\"", "<!--" + std::string(1000, 'x') + "<b> -> -->\n<html>", "HTML", "HTML",
     "htm", 0, 1, 0},
    {"HTML after an XML declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"x\">", "HTML", "HTML",
     "htm", 0, 1, 0},
    {"HTML in UTF-16 beats the Unicode text", std::string("\xFF\xFE<\0h\0t\0m\0l\0>\0", 14), "HTML", "HTML", "htm", 0,
     2, 0},
    {"HTML in UTF-8 with its mark", "\xEF\xBB\xBF<html>", "HTML", "HTML", "htm", 0, 2, 0},
    {"SVG", "<svg width=\"1cm\" height=\"1cm\">\n</svg>\n", "SVG", "SVG", "svg", 0, 2, 0},
    {"SVG after an XML declaration beats plain XML", "<?xml version=\"1.0\"?>\n<svg>\n</svg>\n", "SVG", "SVG", "svg", 0,
     2, 0},
    {"SVG after a DOCTYPE whose internal subset holds \">\"",
     "<!DOCTYPE svg [\n<!ENTITY ns \"http://x\">\n]>\n<svg xmlns=\"&ns;\"/>", "SVG", "SVG", "svg", 0, 2, 0},
    {"XML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<note>x</note>\n", "XML", "XML", "XML", 0, 1, 0},
    {"XML with some other DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE abc><abc/>", "XML", "XML", "XML", 0, 1, 0},
    {"AbiWord",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE abiword PUBLIC \"-//ABISOURCE//DTD AWML 1.0 Strict//EN\">\n<abiword>",
     "abiword", "abiword", "abw", 0, 2, 0},
    {"DocBook by its first element", "<book lang=\"en\"><title>T</title></book>", "docbook", "docbook", "DCB", 0, 3, 0},
    {"DocBook by its DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook V4.5//EN\">\n",
     "docbook", "docbook", "DCB", 0, 3, 0},
    {"DocBook article by its first element", "<article><title>T</title></article>", "docbook", "docbook", "DCB", 0, 3,
     0},
    {"DocBook article by its DOCTYPE",
     "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\">",
     "docbook", "docbook", "DCB", 0, 3, 0},
    {"DocBook article after a comment", "<!-- x -->\n<article>", "docbook", "docbook", "DCB", 0, 2, 0},
    {"DocBook chapter by its first element", "<chapter><title>T</title></chapter>", "docbook", "docbook", "DCB", 0, 3, 0},
    {"DocBook chapter by its DOCTYPE, without a declaration",
     "<!DOCTYPE chapter PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" \"docbookx.dtd\">\n<chapter>", "docbook",
     "docbook", "DCB", 0, 2, 0},
    {"DocBook book after a DOCTYPE whose internal subset holds \">\"",
     "<!DOCTYPE book [\n<!ENTITY GHC \"GHC\">\n]>\n<book>", "docbook", "docbook", "DCB", 0, 2, 0},
    {"AbiWord by the DOCTYPE it writes itself",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abw PUBLIC \"-//ABISOURCE//DTD AWML 1.0 Strict//EN\" "
     "\"http://www.abisource.com/awml.dtd\">\n<abiword template=\"false\">",
     "abiword", "abiword", "abw", 0, 2, 0},
    {"HTML after a DOCTYPE whose internal subset declares elements",
     "<!DOCTYPE html [\n<!ELEMENT html (head, body)>\n<!ATTLIST html lang CDATA #IMPLIED>\n]>\n<html>", "HTML",
     "HTML", "htm", 0, 1, 0},
    {"DocBook in capitals is left to the case-blind check", "<!-- x -->\n<BOOK>\n", "docbook", "docbook", "DCB", 0, 2,
     0},
    {"Accent", "<VER Accent Software International 1.2>\nText", "Accent", "Accent", "acc", 0, 1, 0},
    {"RTF", "{\\rtf1\\ansi Hello}", "RTF", "RTF", "RTF", 0, 1, 0},
    {"MathType equation", EquationNative(MtefData, MtefData.size()), "MTEF", "MTEF", "MTF", 0x0607, 1024, 28},
    {"equation header over data that is no MTEF version", EquationNative("\x09" + MtefData.substr(1), MtefData.size()),
     "MTEF", "MTEF", "MTF", 0x0607, 1, 28},
    {"Word for DOS 5", "\xFE\x37" + Zeros(126), "Microsoft Word", "WORD", "DOC", 0x500, 5, 0},
    {"Word for Windows 2", WordFib(0xA5DB, 45), "Microsoft Word", "WORD", "DOC", 0x200, 2, 0},
    {"placeable metafile", "\xD7\xCD\xC6\x9A" + Zeros(18) + Le16(0x1234) + Zeros(18), "Windows Metafile", "WMFspecial",
     "WMF", 0, 1, 0},  // no version of its own, none left over from the Word check before it
    {"plain metafile", Le16(1) + Le16(9) + Le16(0x300) + Zeros(12), "Windows Metafile", "WMF", "WMF", 0, 1, 0},
    {"enhanced metafile", EmfHeader(88), "Enhanced Metafile", "EMF", "EMF", 0, 1, 0},
    {"enhanced metafile that ends with its signature", EmfHeader(44), "Enhanced Metafile", "EMF", "EMF", 0, 1, 0},
    {"enhanced metafile without header record", " EMF" + Le32(0x100), "Enhanced Metafile", "EMF", "EMF", 0, 1, 0},
    {"WordPerfect 4.x", "Text" + CommonGroups + Wp4Only + " more text", "Word Perfect", "WP4.x", "WP", 0x400, 4, 0},
    {"WordPerfect 1.x", "Text" + CommonGroups + Wp1Only + " more text", "Word Perfect", "WP1.x", "WP", 0x100, 4, 0},
    {"counting stops at the first telling code after three groups",
     "Text" + CommonGroups + Wp4Only + Group(0xC1, "broken"), "Word Perfect", "WP4.x", "WP", 0x400, 4, 0},
    {"a telling code before three groups does not stop the count", "Text" + Wp4Only + CommonGroups + " more text",
     "Word Perfect", "WP4.x", "WP", 0x400, 4, 0},
    {"WordPerfect 4.x and 1.x alike: the earlier check", "Text" + CommonGroups, "Word Perfect", "WP4.x", "WP", 0x400, 3,
     0},
    {"variable-length groups count nothing", "\xD1xyz\xD1" + CommonGroups + "\xD2\xD2" + Wp4Only, "Word Perfect",
     "WP4.x", "WP", 0x400, 4, 0},
    {"T602", "@CT 0\n@LM 1\n@RM 80\nText of the document.\n", "Text 602", "T602", "T602", 0, 1, 0},
    {"T602 with CR LF and a last line without end", "@CT 0\r\n@LM 1\r\n@RM 80\r\nText", "Text 602", "T602", "T602", 0,
     1, 0},
    {"T602 commands without values", "@CT\n@LM\n@RM\n@P 2\n\n", "Text 602", "T602", "T602", 0, 1, 0},
    // Only when nothing else hits, below every check's score.
    {"UTF-8 text without its mark", "Ko\xC5\xA1\xC3\xADk \xF0\x9F\x98\x80\n", "Unicode UTF8 Text", "UTF8", "TXT", 0,
     0.5F, 0},
    {"UTF-8 whose first MiB is right", "\xC3\xA9" + std::string(1 << 20, 'a') + "\xFF", "Unicode UTF8 Text", "UTF8",
     "TXT", 0, 0.5F, 0},
    {"UTF-8 in RTF is RTF", "{\\rtf1 \xC3\xA9}", "RTF", "RTF", "RTF", 0, 1, 0},
    {"UTF-16LE text without its mark, whose \"He\" spells a Word 6 nFib", Utf16(u"Hello world\r\n", false), "Unicode Text", "UNICODE", "TXT", 0, 0.5F, 0},
    {"UTF-16BE text without its mark", Utf16(u"Hello world\r\n", true), "Unicode High Endian Text", "HIENDUNICODE",
     "TXT", 0, 0.5F, 0},
    {"UTF-16LE text of another script, with its blanks", Utf16(u"\u0401 \u0402 \u0403 \u0404 ", false),
     "Unicode Text", "UNICODE", "TXT", 0, 0.5F, 0},
};

// Files that no check takes, though each looks like some format at first sight.
const struct {
  // Shown in the trace when a row fails; it plays no part in detection.
  const char* name;
  // Many rows miss a recognised file by a single byte or value, which pins down the limit. A
  // document offset of 49 in a file of 16 + 32 = 48 bytes is refused, while the other table
  // accepts offset 16 in a file of 16 bytes, so an offset equal to the file size still counts as
  // inside.
  std::string bytes;
} NotDetected[] = {
    {"empty file", ""},
    {"one byte of a WordPerfect header", "\xFF"},
    {"three bytes of a WordPerfect header", "\xFFWP"},
    {"fifteen bytes of a WordPerfect header", WpHeader(1, 10, 0, 1, 0, 16).substr(0, 15)},
    {"three bytes of a compound file", "\xD0\xCF\x11"},
    {"three bytes of PNG", "\x89PN"},
    {"one byte of BMP", "B"},
    {"three bytes of PostScript", "%!P"},
    {"three bytes of RTF", "{\\r"},
    {"fifteen bytes of a MathType equation", EquationNative(MtefData, MtefData.size()).substr(0, 15)},
    {"document area past the end of the file", WpHeader(1, 10, 0, 1, 0, 49) + Zeros(32)},
    {"document area at the largest offset", WpHeader(1, 10, 2, 1, 0, 0xFFFFFFFF) + Zeros(32)},
    {"Macintosh document area past the end", WpHeader(1, 44, 3, 0, 0, 1000) + Zeros(32)},
    {"Far East document area past the end", WpHeader(1, 58, 0, 2, 0, 17)},
    {"plain text", "plain text that no reader takes"},
    {"UTF-8 text with a NUL byte", std::string("caf\xC3\xA9\0", 6)},
    {"UTF-8 text with a malformed sequence", "caf\xC3\xA9 \xC3"},
    {"UTF-8 text with an overlong form", "caf\xC0\xA9"},
    {"Latin-1 text", "caf\xE9"},
    {"UTF-16 text of an odd length", Utf16(u"Hello", false) + "!"},
    {"UTF-16 zero bytes before a control character", Utf16(u"Hel\u0001lo", false)},
    {"few zero bytes at odd offsets", Utf16(u"\u0401\u0402\u0403 ", false)},
    {"UTF-16 big-endian mark before two NULs", std::string("\xFE\xFF\0\0", 4) + "abc"},
    {"HTML element not first", "<head><html>"},
    {"HTML name cut short", "<htm>"},
    {"HTML beyond the first 4096 characters", std::string(4096, ' ') + "<html>"},
    {"HTML inside a comment that does not end", "<!-- <html>"},
    {"SVG inside another element", "<div><svg></svg></div>"},
    {"XML declaration that nothing follows", "<?xml version=\"1.0\"?>"},
    {"XML declaration in capitals", "<?XML version=\"1.0\"?><doc/>"},
    {"XML declaration without version", "<?xml encoding=\"UTF-8\"?><doc/>"},
    {"element after blanks past the limit", std::string(600, '\n') + "<book>"},
    {"Accent tag of another maker", "<VER Other Software 1.0>"},
    {"Accent maker cut short", "<VER Accent Software>"},
    {"MathType data length that does not match the file", EquationNative(MtefData, MtefData.size() + 1)},
    {"MathType header of another length", "\x1A" + EquationNative(MtefData, MtefData.size()).substr(1)},
    {"MathType header of a later version",
     Le16(28) + Le32(0x00030000) + EquationNative(MtefData, MtefData.size()).substr(6)},
    {"a small second word without the Word 2 magic", WordFib(0x1234, 45)},
    {"nFib 104 without the Word 6/95 magic", WordFib(0xA5EC, 104)},
    {"Word 8 that gives another size", WordFib(0xA5EC, 193, 129)},
    {"Word 8 file too short for its size field", WordFib(0xA5EC, 193).substr(0, 66)},
    // Later versions are streams of a compound file, which their reader names (CheckWordStream).
    {"the block of a Word 6 stream alone", WordFib(0xA5DC, 101)},
    {"the block of a Word 95 stream alone", WordFib(0xA5DC, 104)},
    {"the block of a Word 97 stream alone, though it gives its own size", WordFib(0xA5EC, 193)},
    {"enhanced metafile cut before its signature ends", EmfHeader(43)},
    {"enhanced metafile header record too short", Le32(1) + Le32(79) + Zeros(32) + " EMF" + Zeros(40)},
    {"WordPerfect 4.x group that is not closed", "Text" + CommonGroups + Wp4Only.substr(0, 5) + "x"},
    {"variable-length group that is never closed", "Text" + CommonGroups + "\xD1 no end"},
    {"groups of nothing but their code", "\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1"},
    {"WordPerfect groups after the first 512 codes", std::string(512, 'a') + CommonGroups + Wp4Only},
    {"T602 control lines with nothing after them", "@CT 0\n@LM 1\n@RM 80\n"},
    {"two T602 control lines", "@CT 0\n@LM 1\nText\n"},
    {"T602 command of three letters", "@CT 0\n@LMX 1\n@RM 80\n@PA 1\nText\n"},
};

// Walks the whole table in one test. The expectations do not abort, so one wrong row hides neither
// its other fields nor the rows after it, and the trace names the row. The texts are compared by
// content, since the record holds plain character pointers.
TEST_F(FormatDetectionTest, RecognisesEachFormat) {
  for (const Case& c : Detected) {
    SCOPED_TRACE(c.name);
    Detection d = Detect(c.bytes);
    EXPECT_STREQ(d.record.longName, c.longName);
    EXPECT_STREQ(d.record.readerName, c.readerName);
    EXPECT_STREQ(d.record.extension, c.extension);
    EXPECT_EQ(d.record.version, c.version);
    EXPECT_EQ(d.record.score, c.score);
    EXPECT_EQ(d.record.documentStart, c.documentStart);
    // Even a file without a reader, such as the dictionary, counts as detected and lets the run go
    // on; the types that stop it have a test of their own.
    EXPECT_FALSE(d.record.endsRun);
    EXPECT_EQ(d.result, DetectionResult::Detected);
    EXPECT_EQ(d.position, static_cast<long>(c.documentStart));
  }
}

TEST_F(FormatDetectionTest, ShortUtf8TextIsNoWordPerfect) {
  // The lead bytes of UTF-8 letters are WordPerfect 4.x/1.x group codes, and a letter's lead byte
  // comes back a few characters on as if it closed a group.
  const std::string texts[] = {
      "\xC3\x84\xC3\x96\xC3\x9C \xC3\xA4\xC3\xB6\xC3\xBC\n",  // German
      "\xC3\xA9 \xC3\xA9 \xC3\xA9",                               // French, no line end
      "\xC3\xA7o \xC3\xA7o \xC3\xA7o \xC3\xA7o\r\n",              // Portuguese, CR LF
      "\xCE\xB1 \xCE\xB2 \xCE\xB3 \xCE\xB4\n",                    // Greek
      "\xD0\xB4 \xD0\xB0 \xD0\xB4 \xD0\xB0 \xD0\xB4",              // Russian
      "\xE3\x81\x82" + std::string(146, 'a') + "\xE3\x81\x84\xE3\x81\x82\n",  // Japanese
  };
  // In the 4.x sizes a 0xC3 group takes 5 bytes and in 1.x it takes 7, as the documents further
  // down show. The German text starts C3 84 C3 96 C3, so the byte at offset 4 would close a 4.x
  // group. In the French one the third C3 stands at offset 6 and would close a 1.x group.
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    ByteView input(text);
    FormatInfo record;
    // Both checks are also called directly, because a correct winner alone would not show that
    // they score nothing. They can share one view since a check puts the cursor back.
    EXPECT_EQ(CheckWp4(input, &record), 0);
    EXPECT_EQ(CheckWp1(input, &record), 0);
    Detection d = Detect(text);
    EXPECT_STREQ(d.record.readerName, "UTF8");
    EXPECT_EQ(d.messages, "");
  }
  // Groups of those codes that hold numbers are WordPerfect's.
  const struct {
    // The groups hold small numbers instead of letters, three bytes each for 4.x and five for 1.x.
    // In the last document C3 80 is by itself a well-formed UTF-8 letter, but each closing C3 is
    // followed directly by the C3 of the next group, which valid UTF-8 cannot contain. That
    // document also needs an explicit length for its zero byte.
    std::string bytes;
    const char* readerName;
  } documents[] = {
      {Group(0xC3, "\x01\x02\x03") + Group(0xC3, "\x04\x05\x06") + Group(0xC3, "\x07\x08\x09"), "WP4.x"},
      {Group(0xC3, "\x01\x02\x03\x04\x05") + Group(0xC3, "\x06\x07\x08\x09\x0B") + Group(0xC3, "\x0C\x0E\x0F\x10\x11"),
       "WP1.x"},
      {Group(0xC3, std::string("\x80\x00\x01", 3)) + Group(0xC3, "\x80\x02\x03") + Group(0xC3, "\x80\x04\x05"),
       "WP4.x"},
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(testing::PrintToString(document.bytes));
    EXPECT_STREQ(Detect(document.bytes).record.readerName, document.readerName);
  }
}

// Calls CheckWordStream directly, because the same blocks handed to the whole detection as files
// are not recognised, as the other table demands. The score equals the major version: nFib 101
// gives 0x600 and 6, while 103 and 104 both give 0x700 and 7. The UTF-16 text has 101 as its
// second word too, so the magic word has to decide.
TEST_F(FormatDetectionTest, WordStreamsAreNamedByTheirBlock) {
  const struct {
    const char* name;
    std::string bytes;
    u16 version;
    int score;
  } cases[] = {
      {"Word 6", WordFib(0xA5DC, 101), 0x600, 6},
      {"Word 95", WordFib(0xA5DC, 104), 0x700, 7},
      {"Word 7 of nFib 103", WordFib(0xA5DC, 103), 0x700, 7},
      {"Word 97 whatever its size field", WordFib(0xA5EC, 193, 129), 0x800, 8},
      {"Word 6 identifier with another nFib", WordFib(0xA5DC, 102), 0, 0},
      {"UTF-16 text", Utf16(u"Hello", false), 0, 0},
      {"Word 2 block", WordFib(0xA5DB, 45), 0, 0},
      {"three bytes", "\xDC\xA5\x65", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteView input(c.bytes);
    FormatInfo record;
    EXPECT_EQ(CheckWordStream(input, &record), c.score);
    EXPECT_EQ(input.Position(), 0U);
    // For a score of 0 the record is not looked at, so the version 0 in those rows is a filler and
    // not an expectation.
    if (c.score > 0) {
      EXPECT_STREQ(record.readerName, "WORD");
      EXPECT_EQ(record.version, c.version);
    }
  }
}

// A file that nobody takes must leave the record in its reset state, with the score at -1 and the
// extension null, not empty. Code that prints or compares the extension therefore has to allow for
// null. The stream must be back at the start and no warning may have been given.
TEST_F(FormatDetectionTest, RecognisesNothingInLookAlikes) {
  for (const auto& c : NotDetected) {
    SCOPED_TRACE(c.name);
    Detection d = Detect(c.bytes);
    EXPECT_EQ(d.result, DetectionResult::NotDetected);
    EXPECT_STREQ(d.record.longName, "Unknown type");
    EXPECT_STREQ(d.record.readerName, "");
    EXPECT_EQ(d.record.extension, nullptr);
    EXPECT_EQ(d.record.version, 0);
    EXPECT_EQ(d.record.score, -1.0F);
    EXPECT_EQ(d.record.documentStart, 0U);
    EXPECT_EQ(d.position, 0);
    EXPECT_EQ(d.messages, "");
  }
}

// Runs every check alone on every input of both tables, those meant for other formats included.
// Detection lets the checks look at one view in turn, so a check that left the cursor elsewhere
// would make the later ones read from the wrong place.
TEST_F(FormatDetectionTest, EveryCheckLeavesTheCursorWhereItFoundIt) {
  // Only a MathType hit moves on, to the equation data that the reader starts with.
  std::vector<std::string> inputs;
  for (const Case& c : Detected) inputs.push_back(c.bytes);
  for (const auto& c : NotDetected) inputs.push_back(c.bytes);
  for (const std::string& bytes : inputs) {
    for (const FormatCheckEntry& entry : FormatCheckTable()) {
      // A fresh view and record for each check, so that a fault in one check is reported for that
      // one and does not spill over to the next.
      ByteView input(bytes);
      FormatInfo record;
      int score = entry.check(input, &record);
      // Both kinds of MathType hit move the cursor, the strong one with 1024 as well as the weak
      // one with 1, and 28 is the length of the equation header.
      long expected = entry.check == CheckMtef && score > 0 ? 28 : 0;
      EXPECT_EQ(static_cast<long>(input.Position()), expected)
          << "check of order " << entry.order << " on " << testing::PrintToString(bytes);
    }
  }
}

TEST_F(FormatDetectionTest, ChecksAtThePositionTheyAreGiven) {
  // The signature checks look at the current position; the WordPerfect statistics too, so that
  // after a MathType hit the later checks read the equation data.
  ByteView input(std::string_view("xx{\\rtf1}"));
  // Skips the two letters in front, so the RTF signature is found only if the check reads from the
  // cursor and not from offset 0. The cursor has to stand at 2 again afterwards, not at 0.
  input.Seek(2);
  FormatInfo record;
  EXPECT_EQ(CheckRtf(input, &record), 1);
  EXPECT_EQ(input.Position(), 2U);
  EXPECT_EQ(CheckWp4(input, &record), 0);
  const std::string groupBytes = "\xC0" + CommonGroups + Wp4Only;
  ByteView groups(groupBytes);
  groups.Seek(1);
  // The count is 4: the three common groups and the one that only 4.x closes. The byte 0xC0 that
  // was skipped would, read from offset 0, open a group of 6 bytes with C1 instead of C0 at its
  // end, so the sequence would not start with a closed group.
  EXPECT_EQ(CountWpCodes(groups, Wp4GroupLengths), 4);
}

// The three common groups have the same size in both versions, so both checks reach a score of 3.
// The check that runs first keeps the file, and the warning names the winner first and the other
// one second.
TEST_F(FormatDetectionTest, TieKeepsTheEarlierCheckAndWarns) {
  Detection d = Detect("Text" + CommonGroups);
  EXPECT_STREQ(d.record.readerName, "WP4.x");
  EXPECT_EQ(d.messages, "\nWarning: two file formats hit WP4.x and WP1.x, please use -FORCE.");

  ThisRun().MessageStream = nullptr;  // a tie without a message stream is silent and decided the same way
  const std::string bytes = "Text" + CommonGroups;
  ByteView input(bytes);
  FormatInfo record;
  EXPECT_EQ(RunFormatChecks(input, &record), DetectionResult::Detected);
  EXPECT_STREQ(record.readerName, "WP4.x");
}

TEST_F(FormatDetectionTest, HigherScoreWinsWithoutWarning) {
  // XML scores 1 for an SVG file with a declaration, SVG 2: no tie.
  Detection d = Detect("<?xml version=\"1.0\"?>\n<svg/>");
  EXPECT_STREQ(d.record.readerName, "SVG");
  EXPECT_EQ(d.messages, "");
}

// Compares the full message text, so the wording, the leading line break and the missing line end
// are all fixed here. When two warnings apply, the one about the version comes before the one
// about encryption.
TEST_F(FormatDetectionTest, WordPerfectWarnings) {
  EXPECT_EQ(Detect(WpFile(1, 10, 2, 0, 1)).messages,
            "\nWarning: File seems to be encrypted. Conversion may not be possible!!");
  EXPECT_EQ(Detect(WpFile(1, 10, 0, 0, 1)).messages, "");  // the 5.x front end asks for the password itself
  EXPECT_EQ(Detect(WpFile(1, 22, 1, 0, 1)).messages,
            "\nWarning: File seems to be encrypted. Conversion may not be possible!!");
  // The message shows the version as the header has it, while the guess adds 5 to the major
  // number: 3.0 is reported as 0x300 and taken for 8.0, and 4.1 as 0x401 and taken for 9.1. For
  // the Macintosh file below, the guess keeps the header's numbers, so 1.2 stays 1.2.
  EXPECT_EQ(Detect(WpFile(1, 10, 3, 0)).messages,
            "\nWarning: Unknown WP version 0x300. Guessing WP8.0. EXPECT ERRORS!!! Please report.");
  EXPECT_EQ(Detect(WpFile(1, 10, 4, 1, 9)).messages,
            "\nWarning: Unknown WP version 0x401. Guessing WP9.1. EXPECT ERRORS!!! Please report."
            "\nWarning: File seems to be encrypted. Conversion may not be possible!!");

  Detection mac = Detect(WpFile(1, 44, 1, 2));
  EXPECT_EQ(mac.messages, "\nWarning: Unknown MAC WP version 0x102. Guessing WP1.2. EXPECT ERRORS!!! Please report.");
  EXPECT_STREQ(mac.record.readerName, "WP3.x");
  EXPECT_EQ(mac.record.version, 0x102);
  EXPECT_EQ(mac.record.score, 1.0F);

  EXPECT_EQ(Detect(WpFile(1, 44, 3, 0, 5)).messages,
            "\nWarning: File seems to be encrypted. Conversion may not be possible!!");
  // The same file as just before, now silent, so the verbosity alone makes the difference.
  // TearDown restores the setting for the tests that follow.
  EditSettings().Verbosity = 0;
  EXPECT_EQ(Detect(WpFile(1, 44, 3, 0, 5)).messages, "");
}

// Seven file types make detection return a result of its own and set endsRun, yet the record still
// has the name of the type for the exit message. Here the result comes back to the caller; it is
// DetectFormat that turns it into the end of the program.
TEST_F(FormatDetectionTest, WordPerfectTypesThatEndTheRun) {
  const struct {
    u8 type;
    const char* name;
  } stops[] = {
      {13, "Block"},      {14, "Rectangular Block"}, {15, "Column Block"},           {28, "Printer Q codes (VAX/DG)"},
      {36, ".WPD files"}, {41, "WP5.1 ins file"},    {45, "VAX file WP4.0 document"}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    Detection d = Detect(WpFile(1, stop.type, 0, 0));
    EXPECT_EQ(d.result, DetectionResult::UnconvertedWpType);
    EXPECT_TRUE(d.record.endsRun);
    EXPECT_STREQ(d.record.longName, stop.name);
    EXPECT_STREQ(d.record.readerName, "");
  }
  // The neighbours of a stopping type are only reported as unsupported later.
  Detection setup = Detect(WpFile(1, 17, 0, 0));
  EXPECT_EQ(setup.result, DetectionResult::Detected);
  EXPECT_STREQ(setup.record.longName, "Setup file");
  EXPECT_FALSE(setup.record.endsRun);
}

// DetectFormat returns 1 for a recognised file and 0 otherwise, and leaves the view at the first
// byte the reader should see. One record serves all three calls on purpose: after the equation,
// the plain text must bring back "Unknown type" and not the name found before.
TEST_F(FormatDetectionTest, DetectFormatPositionsTheStreamAtTheDocument) {
  const std::string wpBytes = WpFile(1, 10, 0, 1);
  ByteView wp(wpBytes);
  FormatInfo record;
  EXPECT_EQ(DetectFormat(wp, &record), 1);
  EXPECT_EQ(wp.Position(), 32U);
  EXPECT_EQ(Rest(wp), "Document text.\n\n");

  const std::string mtefBytes = EquationNative(MtefData, MtefData.size());
  ByteView mtef(mtefBytes);
  EXPECT_EQ(DetectFormat(mtef, &record), 1);
  EXPECT_EQ(Rest(mtef), MtefData);

  ByteView text(std::string_view("plain text"));
  EXPECT_EQ(DetectFormat(text, &record), 0);
  EXPECT_STREQ(record.longName, "Unknown type");
  EXPECT_EQ(text.Position(), 0U);
}

// Fills the record with values that a reset must replace, then detects on a view without data. The
// score is not set beforehand, but it too has to come out as -1.
TEST_F(FormatDetectionTest, NoStreamOnlyResetsTheRecord) {
  FormatInfo record;
  record.longName = "stale";
  record.readerName = "stale";
  record.extension = "stale";
  record.version = 0x501;
  record.documentStart = 99;
  record.endsRun = true;
  ByteView empty;
  EXPECT_EQ(DetectFormat(empty, &record), 0);
  EXPECT_STREQ(record.longName, "Unknown type");
  EXPECT_STREQ(record.readerName, "");
  EXPECT_EQ(record.extension, nullptr);
  EXPECT_EQ(record.version, 0);
  EXPECT_EQ(record.score, -1.0F);
  EXPECT_EQ(record.documentStart, 0U);
  EXPECT_FALSE(record.endsRun);
}

TEST_F(FormatDetectionTest, DetectionAfterAnotherStartsAfresh) {
  // A nested conversion detects into the record of the outer one.
  const std::string wpBytes = WpFile(1, 10, 0, 1);
  const std::string dictionaryBytes = WpFile(1, 11, 0, 0);
  ByteView wp(wpBytes);
  ByteView dictionary(dictionaryBytes);
  FormatInfo record;
  ASSERT_EQ(DetectFormat(wp, &record), 1);
  // The dictionary file sets neither version, reader nor document start, so 0x501, the WP5.x
  // reader and offset 32 would still be there if the first call's values were kept. Both calls are
  // asserted, since the comparisons below mean nothing if either of them fails.
  ASSERT_EQ(DetectFormat(dictionary, &record), 1);
  EXPECT_STREQ(record.readerName, "");
  EXPECT_EQ(record.version, 0);
  EXPECT_EQ(record.documentStart, 0U);
}

using FormatDetectionDeathTest = FormatDetectionTest;

// The call is made in a child process, so the exit ends that process and the test program goes on
// to check its exit code and output. GoogleTest runs suites whose name ends in DeathTest before
// the others, which is why the fixture has this second name. Type 13 supplies the word "Block" at
// the end of the message.
TEST_F(FormatDetectionDeathTest, DetectFormatEndsTheRunForAStoppingType) {
  const std::string bytes = WpFile(1, 13, 0, 0);
  ByteView block(bytes);
  FormatInfo record;
  ThisRun().MessageStream = nullptr;  // the exit message then goes to standard error, where the test sees it
  EXPECT_EXIT(DetectFormat(block, &record), testing::ExitedWithCode(ExitUnconvertedWpType),
              "Info: Please report this situation to enable further developping Varnelle.\nBlock");
}

// Three control lines in a row are enough, and the rest of an overlong line counts as text. If the
// third or fourth line is too long, three complete commands already stand before that text. If the
// second is too long, its rest comes after two commands, and the file is refused.
TEST_F(FormatDetectionTest, T602ReadsLongLinesInPieces) {
  // A control line longer than a line buffer continues as a line of its own, which is text.
  std::string longValue(2000, '1');
  EXPECT_STREQ(Detect("@CT 0\n@LM 1\n@RM " + longValue + "\nText\n").record.readerName, "T602");
  EXPECT_STREQ(Detect("@CT 0\n@LM 1\n@RM 8\n@PL " + longValue + "\nText\n").record.readerName, "T602");
  EXPECT_STREQ(Detect("@CT 0\n@LM " + longValue + "\n@RM 8\nText\n").record.readerName, "");
}

// 200000 lines of 6 bytes make 1.2 million bytes, more than the first MiB, without any line of
// text to end the control lines. The check has to reach the end of such a file and then refuse it,
// as it refuses the short file with nothing after its commands.
TEST_F(FormatDetectionTest, LargeFilesOfControlLinesEnd) {
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "@LM 1\n";
  Detection d = Detect(lines);
  EXPECT_EQ(d.result, DetectionResult::NotDetected);
  EXPECT_EQ(d.position, 0);
}

TEST_F(FormatDetectionTest, ArbitraryBytesGiveAnOrderlyRecord) {
  // Random bytes, alone and behind the start of every known signature, cut at every length up to 40:
  // detection must end, stay inside the file and leave a record that can be printed.
  const std::string prefixes[] = {"",
                                  WpHeader(1, 10, 0, 1, 0, 20),
                                  WpHeader(1, 44, 3, 0, 0, 24),
                                  "\xFE\xFF\x61\x61",
                                  "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1",
                                  "<?xml version=\"1.0\"?><!DOCTYPE ",
                                  "<VER ",
                                  "@CT 0\n@LM 1\n@RM 8\n",
                                  Le16(28) + Le32(0x20000) + Le16(0) + Le32(12),
                                  Le32(1) + Le32(100),
                                  "\xC1"};
  // The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so each run
  // tests the same bytes and a failure can be repeated.
  std::mt19937 random(20240611);
  ThisRun().MessageStream = nullptr;
  for (const std::string& prefix : prefixes) {
    for (int round = 0; round < 20; ++round) {
      std::string bytes = prefix;
      for (int i = 0; i < 40; ++i) bytes += static_cast<char>(random() & 0xFF);
      // Starts at 0 and goes to the full size, so the prefix itself is cut at each of its bytes
      // too. A WordPerfect header with offset 20 thus points past the end until the file has 20
      // bytes. The equation prefix states 12 bytes of data, which agrees exactly with the file at
      // 28 + 12 = 40 bytes.
      for (std::size_t length = 0; length <= bytes.size(); ++length) {
        ByteView input(std::string_view(bytes).substr(0, length));
        FormatInfo record;
        DetectionResult result = RunFormatChecks(input, &record);
        // Asserted rather than expected, because a null pointer here would be handed on to code
        // that prints the record.
        ASSERT_NE(record.longName, nullptr);
        ASSERT_NE(record.readerName, nullptr);
        if (result == DetectionResult::Detected) {
          EXPECT_GT(record.score, 0.0F);
          // Equality is allowed, since a document area may begin exactly at the end of the file. A
          // third result, the WordPerfect type that ends the run, is held to the two pointer
          // checks above and to nothing more.
          EXPECT_LE(record.documentStart, length);
          EXPECT_EQ(input.Position(), record.documentStart);
        } else if (result == DetectionResult::NotDetected) {
          EXPECT_EQ(input.Position(), 0U);
        }
      }
    }
  }
}

}  // namespace
