/*
 * Turns the text embedded in WordPerfect pictures into text objects for PostScript, and helps with
 * point lists of vector pictures. The two text readers walk the bytes object by object: they take
 * characters, line breaks, colour and size from the codes they know, then let a nested WordPerfect
 * reader step over each object to find the next. Characters go through the internal code to
 * CharToPsText, which adds them in the font, size and colour that the shared PsState holds at that
 * moment. The line breaks are counted on the way, because the height of the box can be divided
 * among the lines only after the walk.
 */
#include "pictures/PictureText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/SingleByteLetters.h"
#include "charsets/latex/CharToLatex.h"
#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedConversion.h"
#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "images/WpgPalette.h"
#include "images/vector/Geometry.h"
#include "images/vector/PolyLines.h"
#include "images/vector/VectorText.h"
#include "pictures/ObjectCodeReader.h"
#include "utils/ByteView.h"
#include "utils/DynString.h"

namespace {

// LaTeX forms of characters that the standard PostScript encoding holds, in the order they are
// replaced.
constexpr const char* LatexToPostScript[][2] = {
    {"\\'{\\i}", "\\'{\\365}"},
    {"\\`{\\i}", "\\`{\\365}"},
    {"\\^{\\i}", "\\^{\\365}"},
    {"\\\"{\\i}", "\\\"{\\365}"},
    {"\\AA ", "\\r{A}"},
    {"\\aa ", "\\r{a}"},
    {"-{}", "-"},
    {"$>$", ">"},
    {"$<$", "<"},
    {"!`", "\\241"},
    {"{c}\\llap{/}", "\\242"},
    {"\\cent ", "\\242"},
    {"\\textcentoldstyle{}", "\\242"},
    {"\\pounds{}", "\\243"},
    {"\\textyen{}", "\\245"},
    {"\\degrees ", "\\312"},
    {"\\textdegree{}", "\\312"},
    {"$\\tt\\backslash$", "\\\\"},
};

// Whether a text is one that the picture's PostScript shows as meant: its backslashes begin only
// octal escapes, an escaped backslash or an accent that the text export composes, not the other
// LaTeX commands, and it holds no mathematics ("$^{1}$"), which PostScript would print as letters.
bool PostScriptShows(std::string_view text) {
  if (text.find('$') != std::string_view::npos) return false;
  // The search resumes two characters on, past the one the backslash escapes. In an escaped
  // backslash the second one is therefore not taken for the start of another command.
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 2)) {
    const std::string_view rest = text.substr(at + 1);
    const char next = rest.empty() ? '\0' : rest.front();
    if (next != '\\' && (next < '0' || next > '7') && !ComposedAccentAt(rest)) return false;
  }
  return true;
}

}  // namespace

void CharToPsText(TextContainer& text, u16 code, const CharsetConverter* textCodes, const CharsetConverter* symbolCodes,
                  DocumentReader& reader, const PsState& state) {
  if (code == 0) return;
  // A result of 0 means that the font lacks the character, and one above 0xFF does not fit its
  // one-byte encoding; both lead on to the next attempt.
  if (u16 byte = textCodes != nullptr ? textCodes->ConvertCode(code) : 0; byte != 0 && byte < 0x100) {
    const char shown[2] = {static_cast<char>(byte), '\0'};
    // The text ends up in a PostScript string, where a single backslash would begin an escape.
    text.AddTimesText(byte == '\\' ? "\\\\" : shown, state);
    return;
  }
  if (u16 byte = symbolCodes != nullptr ? symbolCodes->ConvertCode(code) : 0; byte != 0 && byte < 0x100) {
    const char shown[2] = {static_cast<char>(byte), '\0'};
    text.AddText(shown, "Symbol", state);
    return;
  }
  // Taken before CharToLatex, which may count the character itself. If the form is refused below,
  // that count is withdrawn, so the character is counted once by UnconvertedPsChar, or not at all
  // when Latin-1 can show it.
  const i32 unconvertedBefore = ThisRun().UnconvertedCharCount;
  DynString latex(CharToLatex(code, &reader, nullptr).Text());
  if (latex.IsEmpty()) {
    text.AddTimesText("_", state);
    return;
  }
  // Has to come before the check of PostScriptShows, which would refuse this form for its dollar
  // signs.
  if (SafeStrCmp(latex.Text(), "$\\sum$") == 0) {
    text.AddText("S", "Symbol", state);
    return;
  }
  // The replacements must precede the check: "$>$" passes only because it has become ">" by then.
  for (const auto& [from, to] : LatexToPostScript) latex = ReplaceAll(latex, from, to);
  if (!PostScriptShows(latex.Text())) {
    // CharToLatex counted the character when it had no form; one whose form is LaTeX counts here.
    if (ThisRun().UnconvertedCharCount != unconvertedBefore) --ThisRun().UnconvertedCharCount;
    // The fonts hold every character of ISO Latin-1, those the standard encoding lacks (eth, thorn)
    // under that encoding.
    const CharsetConverter* unicode = GetCharsetConverter("internalTOunicode");
    // For eth, 0xF0, the text becomes "\latin1{\360}". The range keeps the octal number at three
    // digits, so the result of 13 characters fits the buffer.
    if (const u16 latin1 = unicode != nullptr ? unicode->ConvertCode(code) : 0; latin1 >= 0xA1 && latin1 <= 0xFF) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "\\latin1{\\%03o}", static_cast<unsigned>(latin1));
      text.AddTimesText(shown, state);
      return;
    }
    UnconvertedPsChar(text, state);
    return;
  }
  text.AddTimesText(latex.Text(), state);
}

void UnconvertedPsChar(TextContainer& text, const PsState& state) {
  ++ThisRun().UnconvertedCharCount;
  text.AddTimesText("-?-", state);
}

namespace {

// A WordPerfect reader that only steps over the objects of a text inside a picture. It reads the
// outer reader's bytes and writes its (empty) records to a scratch file of its own: binding it to
// the document's table file would put records between the document's lines.
class NestedTextScan {
 public:
  // Leaves objects_ null when there is no reader of the name or when it cannot walk objects, so
  // callers must test get() before they use StepOver. The reader is bound to an empty input first
  // and then given the outer reader's view, placed at the start of the text. A character set that
  // the reader already has is kept; the named converter only fills a gap.
  NestedTextScan(DocumentReader& outer, const char* readerName, const char* inputConverter, u32 start)
      : scratch_(std::tmpfile()), reader_(outer, readerName) {
    if (!reader_) return;
    objects_ = dynamic_cast<ObjectCodeReader*>(&*reader_);
    if (objects_ == nullptr) return;
    reader_.Bind(MappedInput(), 0, scratch_.get(), scratch_.get());
    reader_->Input = outer.Input;
    if (reader_->InputCharset == nullptr) reader_->InputCharset = GetCharsetConverter(inputConverter);
    reader_->ObjectPosition = start;
    reader_->Input.Seek(start);
    scan_.emplace(*reader_);
  }
  NestedTextScan(const NestedTextScan&) = delete;
  NestedTextScan& operator=(const NestedTextScan&) = delete;

  ObjectCodeReader* get() const { return objects_; }
  // Lets the reader step over the object whose code it has read; the walk always moves forward.
  void StepOver(u8 code, u64 codeAt) {
    // The caller may have read into the object's fields, so the input is put back right behind the
    // code byte, where the conversion starts.
    ObjectCodeReader& r = *objects_;
    r.Input.Seek(codeAt + 1);
    r.ObjectCode = code;
    r.ObjectPosition = static_cast<u32>(codeAt);
    r.ConvertObjectHere();
    // Guarantees that the walk ends: if the conversion leaves the position at 500 for a code at
    // 500, the next object is looked for at 501.
    if (r.ObjectPosition <= codeAt) r.ObjectPosition = static_cast<u32>(codeAt + 1);
    r.ObjectCode = 0;
    r.Input.Seek(r.ObjectPosition);
  }

 private:
  struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
  };
  // Declared before the reader, so that the file goes after it.
  std::unique_ptr<FILE, CloseFile> scratch_;
  // Stands before the reader too, so that it is in force before the reader is made and until after
  // it is destroyed.
  const OutputCodePageScope plainText_{NoOutputCodePage};
  NestedReader reader_;
  // The reader only steps over the text, for as long as it lives.
  std::optional<ScannedText> scan_;
  // The reader as the walk of its objects: null when the program's reader of that name is none.
  ObjectCodeReader* objects_ = nullptr;
};

void AppendConverted(TextContainer& text, u16 code, const CharsetConverter* input, DocumentReader& reader,
                     const PsState& state) {
  // A null converter means that the code is an internal one already, as the WordPerfect 6 walk has
  // it for plain ASCII.
  if (input != nullptr) code = input->ConvertCode(code);
  CharToPsText(text, code, GetCharsetConverter("internalTOcp1276"), GetCharsetConverter("internalTOsymbol"), reader,
               state);
}

RgbColour PaletteColour(u8 index) {
  const auto& entry = WpgDefaultPalette[index];
  return RgbColour{entry[0], entry[1], entry[2]};
}

}  // namespace

void ReadWp5TextInImage(DocumentReader& reader, VectorList& list, int length, PsState& state, const Wp5TextBox& box) {
  if (length <= 0) return;
  const RgbColour savedColour = state.TextColour;
  const float savedSize = state.FontSize;
  const u64 start = u64{reader.ObjectPosition} + 21;
  const u64 end = start + static_cast<u64>(length);
  NestedTextScan scan(reader, "WP5.x", "wp5TOinternal", static_cast<u32>(start));
  ObjectCodeReader* nested = scan.get();
  if (nested == nullptr) {
    if (reader.MessageOut != nullptr && Setting().Verbosity >= 0) {
      reader.progress.ProgressEnd();
      PutMessageText(reader.MessageOut, _("\nError: WP5.x converter is not available in this build!"));
    }
    return;
  }
  auto text = std::make_unique<TextContainer>();
  // Counts as the size already in force: a first size code of 1100 leaves the state's font size as
  // the caller set it.
  u16 lastFontSize = 1100;
  float largestFontSize = 0;
  int lines = 1;
  char note[64];
  while (nested->ObjectPosition < end && nested->ObjectPosition < nested->Input.Size()) {
    const u64 codeAt = nested->ObjectPosition;
    nested->Input.Seek(codeAt);
    const u8 code = nested->Input.U8();
    note[0] = '\0';
    if (code == 0xC0) {
      // The low byte is the character and the high byte its set: the bytes C0 17 01 give 0x0117,
      // logged as [1,23].
      const u16 character = nested->Input.LE16();
      if (nested->LogStream != nullptr) std::fprintf(nested->LogStream, "[%d,%d]", character >> 8, character & 0xFF);
      AppendConverted(*text, character, nested->InputCharset, *nested, state);
    } else if (code == 10 || code == 13 || code == 0x8C) {
      text->AddTimesText("\n", state);
      ++lines;
    } else if (code >= 0x20 && code <= 0x80) {
      AppendConverted(*text, code, nested->InputCharset, *nested, state);
    } else if (code == 0xD1) {
      const u8 subcode = nested->Input.U8();
      if (subcode == 0) {
        // The offsets count from the code byte itself: the subcode is at 1, the three colour bytes
        // at 7 to 9, the size of subcode 1 at 32 and the palette index of subcode 2 at 5.
        ByteView colour = nested->Input.From(codeAt + 7);
        state.TextColour.Red = colour.U8();
        state.TextColour.Green = colour.U8();
        state.TextColour.Blue = colour.U8();
      } else if (subcode == 1) {
        ByteView field = nested->Input.From(codeAt + 32);
        const u16 size = field.LE16();
        FormatString(note, sizeof note, "Font Size %dWPu", size);
        if (size != lastFontSize) {
          lastFontSize = size;
          // Comes to about 0.376 for each unit of size and serves only the vertical placement,
          // while the state's font size is size / 7.5. A size of 1200 gives about 451 here and 160
          // there.
          const float m = size / 3600.0f * 72000.0f / 2660.0f * 7.91f * 25.4f * 47.0f / 188.86f;
          if (m > largestFontSize) largestFontSize = m;
          state.FontSize = size / 7.5f;
        }
      } else if (subcode == 2) {
        ByteView field = nested->Input.From(codeAt + 5);
        const u8 index = field.U8();
        FormatString(note, sizeof note, "Text Color IDX %u", index);
        state.TextColour = PaletteColour(index);
      }
    }
    if (nested->Input.Failed() && codeAt >= nested->Input.Size()) break;
    scan.StepOver(code, codeAt);
    if (note[0] != '\0' && nested->LogStream != nullptr) std::fprintf(nested->LogStream, "(%s)", note);
  }
  if (!text->IsEmpty()) {
    const float s = largestFontSize > 0 ? largestFontSize : state.FontSize;
    // The box is cut into equal strips, one for each line, and the text starts in the strip next
    // to y2. With y1 = 0, y2 = 900 and three lines, g is 300 and h is 600; for s = 100 the text's
    // y is then 600 + 150 - 50 + 15 = 715.
    float g = static_cast<float>(box.y2 - box.y1);
    float h = box.y1;
    if (lines > 1) {
      g /= static_cast<float>(lines);
      h = box.y1 + g * static_cast<float>(lines - 1);
    }
    text->x = box.x1;
    text->y = h + g / 2 - s / 2 + 0.15f * s;
    text->Angle = box.Angle;
    text->CentreX = static_cast<float>((box.x2 - box.x1) / 2);
    text->CentreY = g / 2;
    // Ownership passes to the list here; a text that stayed empty is freed by the unique_ptr
    // instead.
    list.AddObject(text.release());
  }
  state.TextColour = savedColour;
  state.FontSize = savedSize;
}

TextContainer* ReadWp6TextInImage(DocumentReader& reader, int length, PsState& state, float x, float y, float width,
                                  float height, float angle) {
  const RgbColour savedColour = state.TextColour;
  const u64 start = reader.Input.Position();
  reader.ObjectPosition = static_cast<u32>(start);
  // A length of zero or less gives an empty range: the loop is not entered and the caller gets an
  // empty text, not null.
  const u64 end = start + static_cast<u64>(length > 0 ? length : 0);
  NestedTextScan scan(reader, "WP6.x", "wp6TOinternal", static_cast<u32>(start));
  ObjectCodeReader* nested = scan.get();
  if (nested == nullptr) return nullptr;
  auto* text = new TextContainer;
  int lines = 1;
  char note[64];
  while (nested->ObjectPosition < end && nested->ObjectPosition < nested->Input.Size()) {
    const u64 codeAt = nested->ObjectPosition;
    nested->Input.Seek(codeAt);
    const u8 code = nested->Input.U8();
    nested->ObjectCode = code;
    note[0] = '\0';
    if (code == 0xD3 || code == 0xD4 || code == 0xE1) {
      ByteView group = nested->Input.From(codeAt + 1);
      const u8 subcode = group.U8();
      if (code == 0xD3 && subcode == 5) {
        group.Skip(5);
        const u8 align = group.U8();
        // Bits 2 and 4 hold the alignment: 0 for left, 6 for centred, 2 for right. Other values of
        // align leave the earlier setting, and the switch at the end places the text by these
        // bits.
        if (align == 0) text->Alignment &= static_cast<u8>(~6);
        if (align == 2) text->Alignment = static_cast<u8>((text->Alignment & ~6) | 6);
        if (align == 3) text->Alignment = static_cast<u8>((text->Alignment & ~6) | 2);
        FormatString(note, sizeof note, "Text align %u", align);
      } else if (code == 0xD4 && subcode == 0x1B) {
        group.Skip(8);
        const u16 size = group.LE16();
        // The size is in 1/3600 inch (300 is 6 points); text sizes are 2.66 units a point once the
        // picture is scaled from its units (1193.8 to 71 points) to points.
        state.FontSize = static_cast<float>(size / 7.91);
        FormatString(note, sizeof note, "Text size %fmm", size * 71 * 2.66 / 9442.957);
      } else if (code == 0xE1 && subcode == 0x0C) {
        group.Skip(5);
        state.TextColour.Red = group.U8();
        state.TextColour.Green = group.U8();
        state.TextColour.Blue = group.U8();
        FormatString(note, sizeof note, "Pen Fore Color %d,%d,%d", state.TextColour.Red, state.TextColour.Green,
                     state.TextColour.Blue);
      }
    } else if (code == 0xF0) {
      const u8 number = nested->Input.U8();
      const u8 set = nested->Input.U8();
      if (nested->LogStream != nullptr) std::fprintf(nested->LogStream, "[%d,%d]", set, number);
      // The character byte comes before the set byte, so F0 17 01 becomes 0x0117, the same layout
      // as in the WordPerfect 5 text.
      AppendConverted(*text, static_cast<u16>(set << 8 | number), nested->InputCharset, *nested, state);
    } else if (code >= 0x21 && code <= 0x7F) {
      AppendConverted(*text, code, nullptr, *nested, state);
    } else if (code >= 0x01 && code <= 0x20) {
      // These single bytes are short forms of characters from the sets, so they are widened first
      // and then take the same way through the input character set as those of code 0xF0.
      const u16 character = Wp6SingleByteCharacter(code);
      if (nested->LogStream != nullptr)
        std::fprintf(nested->LogStream, "[%Xh:%d,%d]", code, character >> 8, character & 0xFF);
      AppendConverted(*text, character, nested->InputCharset, *nested, state);
    } else if (code == 0x80 || code == 0x81) {
      text->AddTimesText(" ", state);
    } else if (code == 0xCC || code == 0xC7 || code == 0xD0) {
      ++lines;
      text->AddTimesText("\n", state);
    }
    scan.StepOver(code, codeAt);
    if (note[0] != '\0' && nested->LogStream != nullptr) std::fprintf(nested->LogStream, "(%s)", note);
  }
  state.TextColour = savedColour;
  if (!text->IsEmpty()) {
    if (lines > 1) {
      // From here on height is that of one line, and y moves to the strip of the first line: a
      // height of 300 with three lines gives 100 and raises y by 200.
      height /= static_cast<float>(lines);
      y += height * static_cast<float>(lines - 1);
    }
    const float s = state.FontSize;
    // Centres the line in its strip by the last font size set, at 2.66 units for each unit of
    // size: for height 100 and s = 20, y grows by 50 - 26.6 + 3.99 = 27.39. A rectangle without
    // height keeps y as the baseline.
    if (std::fabs(height) > 0.01f) y += height / 2 - 2.66f * s / 2 + 2.66f * 0.15f * s / 2;
    text->x = x;
    text->y = y;
    text->Angle = angle;
    text->CentreY = height / 2;
    // In each case x + CentreX is the middle of the rectangle. With x = 100 and width = 400 the
    // text starts at 500 with -200 for right, at 300 with 0 for centred, and at 100 with 200 for
    // left.
    switch (text->Alignment & 6) {
      case 2:
        text->x = x + width;
        text->CentreX = -width / 2;
        break;
      case 6:
        text->x = x + width / 2;
        text->CentreX = 0;
        break;
      default: text->CentreX = width / 2;
    }
  }
  return text;
}

FloatPoint* ReadWpgPoints(ByteView& in, int n, bool fixedPoint) {
  if (n <= 0) return nullptr;
  auto* points = new (std::nothrow) FloatPoint[static_cast<std::size_t>(n)];
  if (points == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    if (fixedPoint) {
      // The cast to a signed value must come before the division: 0x00018000 gives 1.5 and
      // 0xFFFF8000 gives -0.5, not a value near 65536.
      points[i].x = static_cast<float>(static_cast<i32>(in.LE32()) / 65536.0);
      points[i].y = static_cast<float>(static_cast<i32>(in.LE32()) / 65536.0);
    } else {
      points[i].x = static_cast<i16>(in.LE16());
      points[i].y = static_cast<i16>(in.LE16());
    }
  }
  return points;
}

void ExtendBoxByPoints(FloatPoint* points, int n, FloatBBox& box, CoordTransform* transform, float penWidth) {
  if (points == nullptr) return;
  const double margin = penWidth > 0 ? penWidth / 2.0 : 0.0;
  for (int i = 0; i < n; ++i) {
    // The points stay transformed for the caller, so a second call with the same transform would
    // map them twice. The pen width is not transformed and has to be in the units of the result.
    if (transform != nullptr) transform->TransformPoint(points[i].x, points[i].y);
    box.MinX = std::min(box.MinX, points[i].x - margin);
    box.MaxX = std::max(box.MaxX, points[i].x + margin);
    box.MinY = std::min(box.MinY, points[i].y - margin);
    box.MaxY = std::max(box.MaxY, points[i].y + margin);
  }
}

void CheckPolygonCapacity(DocumentReader& reader, u32& count, u64 bytesLeft, u32 pointBytes) {
  // The product is formed in 64 bits, as a large count would wrap in 32. The test for zero also
  // protects the division below.
  if (pointBytes == 0 || u64{count} * pointBytes <= bytesLeft) return;
  if (reader.MessageOut != nullptr) {
    reader.progress.ProgressEnd();
    PutMessage(reader.MessageOut, _("\nError: The size of polygon %ld is not enough to fit %d elements!"),
               static_cast<long>(bytesLeft), static_cast<int>(count));
  }
  // Rounds down to whole points: 100 points of 4 bytes with 90 bytes left become 22. The quotient
  // is below the old count, so it fits in 32 bits.
  count = static_cast<u32>(bytesLeft / pointBytes);
}
