// The checks of text formats: small state machines over the first characters of HTML, SVG, XML
// (with AbiWord and DocBook), DocBook and Accent files, and the control lines of T602 documents.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/FormatDetection.h"
#include "utils/CharClass.h"

namespace {

// What a scanner's step gives for one character: go on, or a score (0 for a miss).
constexpr int KeepScanning = -1;
constexpr int Miss = 0;

// How far the scanners look: a format that shows itself later is not recognised.
constexpr int ScanLimit = 512;
constexpr int SvgScanLimit = 1400;  // SVG files often open with a long DOCTYPE
constexpr std::size_t HtmlScanLimit = 4096;  // HTML files may open with a licence in a comment

// The state of a scanner: a state number, or a fixed text being matched character by character.
class ScanState {
 public:
  int state = 0;

  int Go(int next) {
    state = next;
    return KeepScanning;
  }

  // Matches the characters of text next, then goes to state next; a character that differs gives
  // the score onMismatch.
  int Expect(const char* text, int next, int onMismatch) {
    expected_ = text;
    afterText_ = next;
    onMismatch_ = onMismatch;
    return KeepScanning;
  }

  // Takes c when a fixed text is being matched, leaving the verdict in *verdict.
  bool InText(int c, int* verdict) {
    if (expected_ == nullptr) return false;
    if (c != static_cast<unsigned char>(*expected_)) {
      *verdict = onMismatch_;
    } else {
      if (*++expected_ == '\0') {
        expected_ = nullptr;
        state = afterText_;
      }
      *verdict = KeepScanning;
    }
    return true;
  }

 private:
  const char* expected_ = nullptr;
  int afterText_ = 0;
  int onMismatch_ = Miss;
};

// Feeds the characters of the file from its start to step (upper-cased when asked) until step gives
// a score, the limit is reached or the file ends (both a miss).
template <typename Step>
int ScanFromStart(const ByteView& input, std::size_t limit, bool upperCase, Step step) {
  std::span<const u8> bytes = input.Bytes();
  for (u8 c : bytes.first(std::min(limit, bytes.size()))) {
    int verdict = step(upperCase ? ToUpperAscii(c) : c);
    if (verdict != KeepScanning) return verdict;
  }
  return Miss;
}

// Reads one line of at most limit characters the way the text readers take lines: up to a line
// feed (consumed) or the end; carriage returns and NUL bytes are dropped, and a 0xFF byte that ends
// the file ends the line. A longer line leaves its rest for the next read.
std::string_view ReadLine(ByteView& bytes, char* line, int limit) {
  int length = 0;
  while (length < limit && !bytes.AtEnd()) {
    const u8 c = bytes.U8();
    if (c == '\n') break;
    if (c == '\r' || c == '\0') continue;
    if (c == 0xFF && bytes.AtEnd()) break;
    line[length++] = static_cast<char>(c);
  }
  return {line, static_cast<std::size_t>(length)};
}

// A T602 control line: "@", a command of one or two letters, then a blank and its value.
bool IsT602ControlLine(std::string_view line) {
  if (line.size() < 3 || line[0] != '@') return false;
  std::size_t end = 1;
  while (end < line.size() && !IsSpace(static_cast<unsigned char>(line[end]))) ++end;
  return end <= 3;
}

// The first characters of a markup file as single bytes: after a UTF-8 byte-order mark its bytes,
// after a UTF-16 one its characters, those beyond ASCII as '?', so that one scanner reads all three.
std::string_view MarkupStart(const ByteView& input, std::string& decoded, bool* marked) {
  std::span<const u8> bytes = input.Bytes();
  *marked = true;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    return {reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3};
  const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (!little && !big) {
    *marked = false;
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  for (std::size_t i = 2; i + 1 < bytes.size() && decoded.size() < HtmlScanLimit; i += 2) {
    const unsigned c = little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1];
    decoded += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return decoded;
}

}  // namespace

// After blanks, comments, declarations ("<!" or "<?" to ">", a DOCTYPE's internal subset "[" to "]"
// whose declarations hold ">" of their own) and META tags, the first element is HTML. A byte-order
// mark may stand before it (the markup is then Unicode text, which HTML beats).
int CheckHtml(ByteView& input, FormatInfo* record) {
  enum { Text, Open, Name, Meta, Skip, Bang, BangDash, Comment, Subset };
  constexpr int HtmlScore = 1;
  constexpr int MarkedHtmlScore = 2;  // above the Unicode text that the file also is
  std::string decoded;
  bool marked = false;
  const std::string_view start = MarkupStart(input, decoded, &marked);
  ScanState scan;
  int dashes = 0;
  int score = ScanFromStart(ByteView(start), HtmlScanLimit, true, [&scan, &dashes](int c) {
    int verdict = KeepScanning;
    if (scan.InText(c, &verdict)) return verdict;
    switch (scan.state) {
      case Text:
        if (IsSpace(c)) return KeepScanning;
        return c == '<' ? scan.Go(Open) : Miss;
      case Open:
        if (c == '!') return scan.Go(Bang);
        if (c == '?') return scan.Go(Skip);
        if (c == 'H') return scan.Expect("TML", Name, Miss);
        if (c == 'M') return scan.Expect("ETA", Meta, Miss);
        return Miss;
      case Name: return c == '>' ? HtmlScore : KeepScanning;  // attributes may follow the name
      case Meta:
        if (c == ' ') return scan.Go(Skip);
        return c == '>' ? scan.Go(Text) : Miss;
      case Bang:
        if (c == '>') return scan.Go(Text);
        return scan.Go(c == '-' ? BangDash : Skip);
      case BangDash:
        dashes = 0;
        return scan.Go(c == '-' ? Comment : c == '>' ? Text : Skip);
      case Comment:
        if (c == '>' && dashes >= 2) return scan.Go(Text);
        dashes = c == '-' ? dashes + 1 : 0;
        return KeepScanning;
      case Subset: return c == ']' ? scan.Go(Skip) : KeepScanning;
      default:  // Skip
        if (c == '[') return scan.Go(Subset);
        return c == '>' ? scan.Go(Text) : KeepScanning;
    }
  });
  if (score > 0) {
    record->longName = record->readerName = "HTML";
    record->extension = "htm";
    if (marked) score = MarkedHtmlScore;
  }
  return score;
}

// The same for a first element SVG; "<?" declarations and an internal DOCTYPE subset ("[" to "]",
// which may hold ">") are skipped too.
int CheckSvg(ByteView& input, FormatInfo* record) {
  enum { Text, Open, Name, Meta, Skip, Subset };
  constexpr int SvgScore = 2;  // above the plain XML that an SVG file with a declaration also is
  ScanState scan;
  int score = ScanFromStart(input, SvgScanLimit, true, [&scan](int c) {
    int verdict = KeepScanning;
    if (scan.InText(c, &verdict)) return verdict;
    switch (scan.state) {
      case Text:
        if (IsSpace(c)) return KeepScanning;
        return c == '<' ? scan.Go(Open) : Miss;
      case Open:
        if (c == '!' || c == '?') return scan.Go(Skip);
        if (c == 'S') return scan.Expect("VG", Name, Miss);
        if (c == 'M') return scan.Expect("ETA", Meta, Miss);
        return Miss;
      case Name: return c == '>' ? SvgScore : KeepScanning;
      case Meta:
        if (IsSpace(c)) return scan.Go(Skip);
        return c == '>' ? scan.Go(Text) : Miss;
      case Skip:
        if (c == '>') return scan.Go(Text);
        return c == '[' ? scan.Go(Subset) : KeepScanning;
      default:  // Subset
        return c == ']' ? scan.Go(Skip) : KeepScanning;
    }
  });
  if (score > 0) {
    record->longName = record->readerName = "SVG";
    record->extension = "svg";
  }
  return score;
}

// Case-sensitive: an XML declaration followed by a DOCTYPE of abiword (or abw, which AbiWord itself
// writes), book, article or chapter, or a first element book, article or chapter (the DocBook that
// pandoc and most tools write). Any other content after the declaration is plain XML.
int CheckXml(ByteView& input, FormatInfo* record) {
  enum { Text, Open, Declaration, AfterDeclaration, Doctype, DoctypeA, DoctypeAb, AbiWord, Book };
  constexpr int Xml = 1;
  constexpr int AbiWordScore = 2;
  constexpr int DocBookScore = 3;
  record->longName = record->readerName = record->extension = "XML";
  ScanState scan;
  int score = ScanFromStart(input, ScanLimit, false, [&scan, record](int c) {
    int verdict = KeepScanning;
    if (scan.InText(c, &verdict)) return verdict;
    switch (scan.state) {
      case Text:
        if (IsSpace(c)) return KeepScanning;
        return c == '<' ? scan.Go(Open) : Miss;
      case Open:
        if (c == 'b') return scan.Expect("ook", Book, Miss);
        if (c == 'a') return scan.Expect("rticle", Book, Miss);
        if (c == 'c') return scan.Expect("hapter", Book, Miss);
        if (c == '?') return scan.Expect("xml version", Declaration, Miss);
        return Miss;
      case Declaration: return c == '>' ? scan.Go(AfterDeclaration) : KeepScanning;
      case AfterDeclaration:
        if (IsSpace(c)) return KeepScanning;
        return c == '<' ? scan.Expect("!DOCTYPE", Doctype, Xml) : Xml;
      case Doctype:
        if (IsSpace(c)) return KeepScanning;
        if (c == 'a') return scan.Go(DoctypeA);
        if (c == 'b') return scan.Expect("ook", Book, Xml);
        if (c == 'c') return scan.Expect("hapter", Book, Xml);
        return Xml;
      case DoctypeA:
        if (c == 'b') return scan.Go(DoctypeAb);
        if (c == 'r') return scan.Expect("ticle", Book, Xml);
        return Xml;
      case DoctypeAb:
        if (c == 'i') return scan.Expect("word", AbiWord, Xml);
        return c == 'w' ? scan.Go(AbiWord) : Xml;
      case AbiWord:
        if (c != '>') return KeepScanning;
        record->longName = record->readerName = "abiword";
        record->extension = "abw";
        return AbiWordScore;
      default:  // Book
        if (c != '>') return KeepScanning;
        record->longName = record->readerName = "docbook";
        record->extension = "DCB";
        return DocBookScore;
    }
  });
  return score;
}

// Like CheckHtml for a first element BOOK, ARTICLE or CHAPTER, with "<?" declarations and a DOCTYPE's
// internal subset skipped as well.
int CheckDocBook(ByteView& input, FormatInfo* record) {
  enum { Text, Open, Name, Meta, Skip, Subset };
  constexpr int DocBookScore = 2;  // below CheckXml's, which also knows a book that follows a DOCTYPE
  ScanState scan;
  int score = ScanFromStart(input, ScanLimit, true, [&scan](int c) {
    int verdict = KeepScanning;
    if (scan.InText(c, &verdict)) return verdict;
    switch (scan.state) {
      case Text:
        if (IsSpace(c)) return KeepScanning;
        return c == '<' ? scan.Go(Open) : Miss;
      case Open:
        if (c == '!' || c == '?') return scan.Go(Skip);
        if (c == 'B') return scan.Expect("OOK", Name, Miss);
        if (c == 'A') return scan.Expect("RTICLE", Name, Miss);
        if (c == 'C') return scan.Expect("HAPTER", Name, Miss);
        if (c == 'M') return scan.Expect("ETA", Meta, Miss);
        return Miss;
      case Name: return c == '>' ? DocBookScore : KeepScanning;
      case Meta:
        if (IsSpace(c)) return scan.Go(Skip);
        return c == '>' ? scan.Go(Text) : Miss;
      case Subset: return c == ']' ? scan.Go(Skip) : KeepScanning;
      default:  // Skip
        if (c == '[') return scan.Go(Subset);
        return c == '>' ? scan.Go(Text) : KeepScanning;
    }
  });
  if (score > 0) {
    record->longName = record->readerName = "docbook";
    record->extension = "DCB";
  }
  return score;
}

// Accent files open with a tag "<VER ...>" whose text names the maker.
int CheckAccent(ByteView& input, FormatInfo* record) {
  enum { Text, Open, Blanks, Collect };
  static constexpr char Maker[] = "ACCENT SOFTWARE INTERNATIONAL";
  constexpr int MakerLength = sizeof Maker - 1;
  char collected[MakerLength];
  int collectedLength = 0;
  ScanState scan;
  int score = ScanFromStart(input, ScanLimit, true, [&](int c) {
    int verdict = KeepScanning;
    if (scan.InText(c, &verdict)) return verdict;
    switch (scan.state) {
      case Text:
        if (IsSpace(c)) return KeepScanning;
        return c == '<' ? scan.Expect("VER", Blanks, Miss) : Miss;
      case Blanks:
        if (IsSpace(c)) return KeepScanning;
        scan.state = Collect;
        [[fallthrough]];
      default:  // Collect
        if (c == '>') {
          return collectedLength == MakerLength && std::memcmp(collected, Maker, MakerLength) == 0 ? 1 : Miss;
        }
        if (collectedLength < MakerLength) collected[collectedLength++] = static_cast<char>(c);
        return KeepScanning;
    }
  });
  if (score > 0) {
    record->longName = record->readerName = "Accent";
    record->extension = "acc";
  }
  return score;
}

// T602 documents open with control lines; more than two of them before the first line of text.
int CheckT602(ByteView& input, FormatInfo* record) {
  constexpr int LineLimit = 1024;
  char buffer[LineLimit];
  ByteView lines = input;
  int controlLines = 0;
  int score = 0;
  // Every control line moves the cursor on by at least three bytes, so the loop ends at the end of
  // the file at the latest.
  while (!lines.AtEnd()) {
    if (!IsT602ControlLine(ReadLine(lines, buffer, LineLimit))) {
      score = controlLines > 2 ? 1 : 0;
      break;
    }
    ++controlLines;
  }
  if (score > 0) {
    record->longName = "Text 602";
    record->readerName = record->extension = "T602";
  }
  return score;
}
