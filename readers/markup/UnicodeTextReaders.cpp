// Plain Unicode text: every character through "unicodeTOinternal", blanks and tabs as blanks, each
// line end (CR, LF or CR LF) a hard return. The byte-order mark is stepped over when it is there; a
// file forced onto a reader without one keeps its first characters.
#include "readers/markup/UnicodeTextReaders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "charsets/latex/KeptLetterForms.h"
#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "utils/CharReader.h"

namespace {

// Whether a combining diacritical mark (U+0300-U+036F) may begin at the offset of UTF-8 text.
bool MarkMayBegin(std::span<const u8> bytes, std::size_t at) {
  return at < bytes.size() && (bytes[at] == 0xCC || bytes[at] == 0xCD);
}

// The memory of the input far behind the walk goes back to the system, so that a long text takes no
// more than a short one.
constexpr u64 KeptBehindWalk = 256 * 1024;

class UnicodeTextReader : public DocumentReader {
 public:
  UnicodeTextReader(TextEncoding encoding, const char* caption) : encoding_(encoding), caption_(caption) {}

  int ConvertFirstPass() override;

 private:
  // Steps over the byte-order mark of the encoding when the text begins with it.
  void SkipByteOrderMark(CharReader& text);

  TextEncoding encoding_;
  const char* caption_;
};

void UnicodeTextReader::SkipByteOrderMark(CharReader& text) {
  const u64 start = text.Position();
  if (text.Next() != 0xFEFF) text.Bytes().Seek(start);
}

int UnicodeTextReader::ConvertFirstPass() {
  DocumentStart = static_cast<u32>(Input.Position());
  CharReader text(Input.Rest(), encoding_);
  SkipByteOrderMark(text);
  InputCharset = GetCharsetConverter("unicodeTOinternal");
  const u64 size = Input.Size();
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(std::min<u64>(size, 0x7FFFFFFF)),
                         caption_);
  if ((InputCharset == nullptr || InputCharset->CodeCount() == 0) && MessageOut != nullptr) {
    progress.ProgressEnd();
    PutMessageText(MessageOut, _("\nError: Cannot initialize unicode charset converter!"));
  }
  // The ASCII characters that are their own text after the input table, and the blanks, gather into
  // runs written at once: what each writes, 0 for the others.
  std::array<char, 0x80> runByte{};
  for (u16 c = 0; c < runByte.size(); ++c)
    if (IsOwnLatexChar(c) && InputCharset->ConvertCode(c) == c) runByte[c] = static_cast<char>(c);
  runByte[' '] = runByte['\t'] = ' ';
  std::array<char, 256> run;
  u64 nextForget = 0;
  bool afterCarriageReturn = false;
  const bool showProgress = Setting().Verbosity > 0;
  // In UTF-8 a byte below 0x80 is its character: a run is read from the bytes themselves.
  const bool asciiBytes = encoding_ == TextEncoding::Utf8;
  const std::span<const u8> bytes = text.Bytes().Bytes();
  // A letter of a European language takes two bytes in UTF-8; a lead byte C2-DF and any byte
  // 80-BF after it are always a whole character, read here without the general decoder.
  const auto next = [&]() -> i32 {
    const std::size_t at = static_cast<std::size_t>(text.Position());
    if (asciiBytes && at + 1 < bytes.size() && bytes[at] >= 0xC2 && bytes[at] <= 0xDF &&
        (bytes[at + 1] & 0xC0) == 0x80 && !MarkMayBegin(bytes, at + 2)) {
      text.Bytes().Skip(2);
      return (bytes[at] & 0x1F) << 6 | (bytes[at + 1] & 0x3F);
    }
    return text.Next();
  };
  // Letters of two UTF-8 bytes at most, by their Unicode code; a tabbing line sets some accents
  // otherwise.
  KeptLetterForms letters(0x800);
  const auto kept = [&](i32 c) {
    const auto internalOf = [&] { return InputCharset->ConvertCode(static_cast<u16>(c)); };
    return LineEnvelope != Envelope::TabLine && letters.Kept(*this, static_cast<std::size_t>(c), internalOf);
  };
  // A line of such letters and own characters goes to the core at once: the units up to the first
  // character of another kind, the end of the bytes or the end of the buffer.
  std::array<u16, 2048> units;
  // Gathers the run of own characters from c on into run; c becomes the character after it.
  const auto gatherRun = [&](i32& c) -> std::string_view {
    std::size_t length = 0;
    if (asciiBytes) {
      if (c < 0 || c >= 0x80 || runByte[c] == 0) return {};
      run[length++] = runByte[c];
      const std::size_t from = static_cast<std::size_t>(text.Position());
      const std::size_t limit = std::min(bytes.size(), from + run.size() - 1);
      std::size_t end = from;
      // A letter with a combining mark after it is read as the one letter they compose to.
      for (; end < limit && bytes[end] < 0x80 && runByte[bytes[end]] != 0 && !MarkMayBegin(bytes, end + 1); ++end)
        run[length++] = runByte[bytes[end]];
      text.Bytes().Skip(end - from);
      c = next();
    } else {
      for (; length < run.size() && c >= 0 && c < 0x80 && runByte[c] != 0; c = text.Next()) run[length++] = runByte[c];
    }
    return {run.data(), length};
  };
  for (i32 c = next(); c >= 0;) {
    const u64 at = DocumentStart + text.Position();
    if (showProgress) progress.ProgressUpdate(static_cast<int>(std::min<u64>(at, 0x7FFFFFFF)));
    if (at >= nextForget) {
      if (at > KeptBehindWalk) InputBytes.Forget(at - KeptBehindWalk);
      nextForget = at + 4096;
    }
    // A run is Latin text: after the letters of another script each character settles the script.
    if (c < 0x80 && runByte[c] != 0 && WantedScript == ScriptLatin) {
      CharacterRun(*this, gatherRun(c));
      afterCarriageReturn = false;
      continue;
    }
    // A kept letter and the text after it.
    if (c >= 0x80 && kept(c)) {
      std::size_t count = 0;
      units[count++] = static_cast<u16>(c);
      if (asciiBytes) {
        std::size_t from = static_cast<std::size_t>(text.Position());
        // Each unit takes a byte at least: the units stop before the buffer is full.
        const std::size_t end = std::min(bytes.size(), from + units.size() - 1);
        std::size_t last = 0;  // the bytes of the unit taken last
        while (from < end) {
          const u8 b = bytes[from];
          if (b < 0x80) {
            if (runByte[b] == 0) break;
            units[count++] = static_cast<u8>(runByte[b]);
            ++from;
            last = 1;
            continue;
          }
          // A combining mark composes with the character before it: that one is read again, with it.
          if (b == 0xCC || b == 0xCD) {
            if (count > 1) {
              --count;
              from -= last;
            }
            break;
          }
          if (b < 0xC2 || b > 0xDF || from + 1 >= bytes.size() || (bytes[from + 1] & 0xC0) != 0x80) break;
          const u16 code = static_cast<u16>((b & 0x1F) << 6 | (bytes[from + 1] & 0x3F));
          if (!letters.IsKept(code)) break;
          units[count++] = code;
          from += 2;
          last = 2;
        }
        // The last unit taken, right before the end of the stretch, may have a mark after it.
        if (count > 1 && MarkMayBegin(bytes, from)) {
          --count;
          from -= last;
        }
        text.Bytes().Seek(from);
        c = next();
      } else {
        for (c = text.Next(); count < units.size() && c >= 0; c = text.Next()) {
          if (c < 0x80 ? runByte[c] == 0 : !kept(c)) break;
          units[count++] = c < 0x80 ? static_cast<u8>(runByte[c]) : static_cast<u16>(c);
        }
      }
      CharacterUnits(*this, std::span<const u16>(units.data(), count), letters.Forms());
      afterCarriageReturn = false;
      continue;
    }
    // CR LF is one line end, and so are CR and LF alone.
    const bool lineFeedOfPair = c == '\n' && afterCarriageReturn;
    afterCarriageReturn = c == '\r';
    if (c == '\r' || c == '\n') {
      if (!lineFeedOfPair) EndParagraph(*this, 'h');
    } else if (c == 0xFEFF) {
      // Inside the text the mark is a zero-width no-break space: nothing on the page.
    } else if (c > 0xFFFF) {
      // No internal code stands for a character beyond 16 bits.
      ++ThisRun().UnconvertedCharCount;
    } else if (c >= 0x20 || c == '\t') {
      CharacterStr(*this, TextCharToLatex(c == '\t' ? u16{' '} : static_cast<u16>(c), *this, InputCharset).Text());
    }
    c = next();
  }
  // Each malformed sequence was stepped over: one character not converted.
  ThisRun().UnconvertedCharCount += static_cast<i32>(std::min<u64>(text.MalformedCount(), 0x7FFFFFFF));
  FinishFirstPass();
  return 1;
}

}  // namespace

std::unique_ptr<DocumentReader> CreateUtf16LeReader(const FormatInfo&) {
  return std::make_unique<UnicodeTextReader>(TextEncoding::Utf16LE, _("First pass unicode:"));
}

std::unique_ptr<DocumentReader> CreateUtf16BeReader(const FormatInfo&) {
  return std::make_unique<UnicodeTextReader>(TextEncoding::Utf16BE, _("First pass Big Endian unicode:"));
}

std::unique_ptr<DocumentReader> CreateUtf8Reader(const FormatInfo&) {
  return std::make_unique<UnicodeTextReader>(TextEncoding::Utf8, _("First pass UTF-8:"));
}
