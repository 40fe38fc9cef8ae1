// The checks of the markup formats: the first element of HTML, DocBook and Accent files, and the
// declaration and DOCTYPE of XML files (with AbiWord and DocBook).
#include "readers/markup/MarkupChecks.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/FirstElement.h"
#include "utils/CharClass.h"

namespace {

// What a scanner's step gives for one character: go on, or a score (0 for a miss).
constexpr int KeepScanning = -1;
constexpr int Miss = 0;

// How far the checks look: a format that shows itself later is not recognised.
constexpr std::size_t ScanLimit = 512;
constexpr std::size_t HtmlScanLimit = 4096;  // HTML files may open with a licence in a comment

// The state of the XML scanner: a state number, or a fixed text being matched character by character.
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

// Feeds the characters of the file from its start to step until step gives a score, the limit is
// reached or the file ends (both a miss).
template <typename Step>
int ScanFromStart(const ByteView& input, std::size_t limit, Step step) {
  std::span<const u8> bytes = input.Bytes();
  for (u8 c : bytes.first(std::min(limit, bytes.size()))) {
    int verdict = step(c);
    if (verdict != KeepScanning) return verdict;
  }
  return Miss;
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

int CheckHtml(ByteView& input, FormatInfo* record) {
  constexpr PrologRules Rules{.limit = HtmlScanLimit, .comments = true, .metaAfterSpaceOnly = true};
  constexpr int HtmlScore = 1;
  constexpr int MarkedHtmlScore = 2;  // above the Unicode text that the file also is
  std::string decoded;
  bool marked = false;
  const std::optional<std::string_view> tag = FirstElement(MarkupStart(input, decoded, &marked), Rules);
  if (!tag || !TagBeginsWith(*tag, "HTML")) return 0;
  record->longName = record->readerName = "HTML";
  record->extension = "htm";
  return marked ? MarkedHtmlScore : HtmlScore;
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
  int score = ScanFromStart(input, ScanLimit, [&scan, record](int c) {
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

int CheckDocBook(ByteView& input, FormatInfo* record) {
  constexpr PrologRules Rules{.limit = ScanLimit};
  constexpr int DocBookScore = 2;  // below CheckXml's, which also knows a book that follows a DOCTYPE
  const std::optional<std::string_view> tag = FirstElement(input, Rules);
  if (!tag || !(TagBeginsWith(*tag, "BOOK") || TagBeginsWith(*tag, "ARTICLE") || TagBeginsWith(*tag, "CHAPTER")))
    return 0;
  record->longName = record->readerName = "docbook";
  record->extension = "DCB";
  return DocBookScore;
}

int CheckAccent(ByteView& input, FormatInfo* record) {
  constexpr PrologRules Rules{.limit = ScanLimit, .skipsProlog = false};
  constexpr std::string_view Tag = "VER";
  constexpr std::string_view Maker = "ACCENT SOFTWARE INTERNATIONAL";
  const std::optional<std::string_view> tag = FirstElement(input, Rules);
  if (!tag || !TagBeginsWith(*tag, Tag)) return 0;
  std::string_view text = tag->substr(Tag.size());
  while (!text.empty() && IsSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (!TagBeginsWith(text, Maker)) return 0;
  record->longName = record->readerName = "Accent";
  record->extension = "acc";
  return 1;
}
