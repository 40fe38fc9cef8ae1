#include "readers/wordperfect/Wp5Layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/AttributeHandlers.h"
#include "utils/BinaryIO.h"
#include "charsets/latex/CharToLatex.h"
#include "core/FeatureHandlers.h"
#include "core/FileUtils.h"
#include "core/Labels.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp5Groups.h"
#include "readers/wordperfect/WpDecoders.h"
#include "images/WpgPalette.h"

namespace {

// Reports the group unless its fields were all there; true when they were.
bool FieldsFit(Wp5Reader& r, const ByteView& data) {
  if (!data.Failed()) return true;
  ReportCorruptedGroup(r, static_cast<i64>(data.Origin()));
  return false;
}

// The longest font name taken from the name pool.
constexpr int FontNameLimit = 255;
// Bytes of one font descriptor, and where its name offset lies in it.
constexpr i64 FontDescriptorSize = 86;
constexpr i64 FontNameOffsetField = 18;

// A font change, as the 5.0 and 5.1 copies of the same document show it: a byte, the size in 1/50
// point, the font's metrics copied from its descriptor, at byte 25 the number of that descriptor,
// and two bytes. WordPerfect 5.0 ends there; 5.1 and 5.2 repeat the size and add a byte. (The word
// at byte 19 is part of the copied metrics, not a font number: it counts up from one change to the
// next in a document that has no descriptors at all.)
constexpr i64 FontSizeField = 1;
constexpr i64 FontNumberField = 25;
constexpr i64 Font50Size = 28;

// A tab set: the old stops and their kinds (100 bytes), then the new: 40 stops in WordPerfect
// units and 20 bytes of kinds. That is all of 5.0's group, whose stops count from the paper's edge;
// 5.1 adds the left margin of the old and of the new stops, 0xFFFF for stops that are absolute.
constexpr i64 TabStopsField = 100;
constexpr i64 TabSet50Size = 200;
constexpr i64 TabKindField = 202;
constexpr i64 TabSet51Size = 204;
constexpr u16 AbsoluteTabs = 0xFFFF;

}  // namespace

void Wp5Margins(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  data.Skip(4);
  const u16 left = data.LE16();
  const u16 right = data.LE16();
  if (!FieldsFit(r, data)) return;
  r.LeftMargin = left;
  r.RightMargin = right;
}

void Wp5LineSpacing(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  data.LE16();  // the spacing before the change
  // In 1/256 of a line: single spacing is 256, one and a half 384 (as the real documents show).
  const u16 spacing = data.LE16();
  if (!FieldsFit(r, data)) return;
  std::fputc(TagSpacing, r.TableStream);
  savestruct(r.TableStream, SpacingFields, static_cast<u16>(spacing / 2));
  r.Describe("Line Spacing %2.2f", spacing / 256.0);
}

void Wp5TabSet(Wp5Reader& r, WpObject& object) {
  const ByteView data = GroupData(r, object);
  if (data.Size() < TabSet50Size) {
    ReportCorruptedGroup(r, static_cast<i64>(data.Origin()));
    return;
  }
  const u16 kind = data.Size() >= TabSet51Size ? data.Sub(TabKindField, 2).LE16() : AbsoluteTabs;
  const bool absolute = kind == AbsoluteTabs;
  i32 base = absolute ? r.LeftEdge : kind + r.LeftEdge - r.LeftMargin;
  ByteView stops = data.Sub(TabStopsField, 2 * TabStopCapacity);
  int count = 0;
  for (int i = 0; i < TabStopCapacity; ++i) {
    u16 stop = stops.LE16();
    if (stop == 0xFFFF || stop <= r.LeftEdge) continue;
    // A relative stop left of the margin has no place on the line.
    if (stop < base) continue;
    r.TabStops[count++] = static_cast<u16>(stop - base);
  }
  r.TabCount = count;
  WriteTabRecord(r);
  r.Describe("TabSet:%s", absolute ? "Abs" : "Rel");
}

void Wp5Font(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  data.Skip(FontSizeField);
  u16 size = data.LE16();
  data.Skip(FontNumberField - FontSizeField - 2);
  const u8 font = data.U8();
  data.Skip(Font50Size - FontNumberField - 1);
  if (!FieldsFit(r, data)) return;
  // The size that 5.1 and 5.2 repeat behind the 5.0 layout.
  if (data.Has(2)) size = data.LE16();

  // A font descriptor or name outside the file only loses the font's name: the group itself is
  // sound, so nothing is reported.
  std::string name;
  if (r.FontDescriptorOffset != 0 && r.FontNamePoolOffset != 0) {
    const u64 field = u64{r.FontDescriptorOffset} + FontDescriptorSize * font + FontNameOffsetField;
    ByteView nameOffset = r.Input.Sub(field, 2);
    ByteView pool = r.Input.From(u64{r.FontNamePoolOffset} + nameOffset.LE16());
    while (!nameOffset.Failed() && !pool.AtEnd() && static_cast<int>(name.size()) < FontNameLimit) {
      const u8 c = pool.U8();
      if (c == 0) break;
      name += static_cast<char>(c);
    }
  }
  SetFont(r, size, name.c_str());
  r.Describe("%sFont %2.2f%s", Setting().UseNfss != 0 ? "" : "!", size / 50.0, name.c_str());
}

void Wp5ColumnDef(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  data.Skip(97);
  const u8 columns = data.U8();
  if (!FieldsFit(r, data)) return;
  r.ColumnCount = static_cast<i8>(columns & 0x1F);
  r.Describe("ColDef:%d", r.ColumnCount);
  // While Columns is 0 no more than two columns are opened.
  if (r.Columns == 0 && r.ColumnCount > 2) r.ColumnCount = 2;
}

void Wp5LineNumbering(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  data.Skip(5);
  const u8 flags = data.U8();
  if (!FieldsFit(r, data)) return;
  LineNumbering(r, static_cast<u8>(flags & 0x80));
}

void Wp5Advance(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  const u8 kind = data.U8();
  data.Skip(2);
  const i16 amount = static_cast<i16>(data.LE16());
  if (!FieldsFit(r, data)) return;
  double cm = amount / WpUnitsPerCm;
  const char* direction = "";
  if (kind == 0) {
    std::fprintf(r.TextStream, "\\vspace{%2.2fcm}", cm);
    direction = amount > 0 ? "Up" : amount < 0 ? "Down" : "";
  } else if (kind == 2) {
    std::fprintf(r.TextStream, "{\\hskip %2.2fcm}", cm);
    direction = amount > 0 ? "Right" : amount < 0 ? "Left" : "";
  }
  r.Describe("Advance %s %2.2fcm", direction, cm);
}

void Wp5NonEditableDisplay(Wp5Reader& r, WpObject& object) {
  const ByteView data = GroupData(r, object);
  if (data.Size() < 2) {
    ReportCorruptedGroup(r, static_cast<i64>(data.Origin()));
    return;
  }
  if (!NestingAllowed(r)) return;
  NestedText display(r, 0);
  r.ObjectPosition = static_cast<u32>(InputOffset(data) + 2);
  while (static_cast<i64>(r.ObjectPosition) < InputEndOf(data)) {
    WpSeek(r, r.ObjectPosition);
    ConvertNestedObject(r, 0);
  }
}

void Wp5LabelText(Wp5Reader& r, i64 end, KeyText form) {
  const auto put = [&r, form](const char* latex) {
    if (form == KeyText::Key) EscapeLabel(latex, r.TextStream);
    else std::fputs(latex, r.TextStream);
  };
  end = std::min(end, r.InputEnd());
  const OutputCodePageScope plainText(NoOutputCodePage);
  while (static_cast<i64>(r.ObjectPosition) < end) {
    const i64 at = r.ObjectPosition;
    WpSeek(r, at);
    if (r.Input.AtEnd()) break;
    const u8 c = r.Input.U8();
    if (c == 0) break;
    // A control code in a key is no layout: a line end there would end the key's line in the middle.
    if (c <= 0x7F && c != 0xC0 && (c >= 0x20 || c == 0x0A || c == 0x0D || c == 0x09)) {
      const char text[2] = {static_cast<char>(c), '\0'};
      put(form == KeyText::Key ? text : CharToLatex(c, &r, r.InputCharset).Text());
      r.ObjectPosition = static_cast<u32>(at + 1);
    } else if (c == 0xC0) {
      // Character, character set and the closing code must all lie before the end.
      if (at + 4 > end) {
        ReportCorruptedGroup(r, at);
        break;
      }
      const u16 character = r.Input.LE16();
      r.Input.U8();  // the closing code
      put(CharToLatex(character, &r, r.InputCharset).Text());
      r.ObjectPosition = static_cast<u32>(at + 4);
    } else {
      ConvertNestedObject(r, c);
    }
  }
}

// Index entries, labels and references may hold groups of their kind: a crafted file nests
// thousands, and TeX stops long before (an argument inside an argument, each a group level). One
// nested too deep is left out.
void Wp5Index(Wp5Reader& r, WpObject& object) {
  if (!NestingAllowed(r)) return;
  const ByteView data = GroupData(r, object);
  NestedText entry(r, 0, Nesting::Text);
  r.ObjectPosition = static_cast<u32>(InputOffset(data));
  BeginIndexEntry(r);
  Wp5LabelText(r, InputEndOf(data), KeyText::Text);
  EndIndexEntry(r);
  entry.Leave();
}

void Wp5Label(Wp5Reader& r, WpObject& object) {
  if (!NestingAllowed(r)) return;
  const ByteView data = GroupData(r, object);
  NestedText label(r, 0, Nesting::Keys);
  r.ObjectPosition = static_cast<u32>(InputOffset(data));
  BeginLabel(r);
  Wp5LabelText(r, InputEndOf(data));
  EndLabel(r);
  label.Leave();
}

void Wp5Reference(Wp5Reader& r, WpObject& object) {
  if (!NestingAllowed(r)) return;
  ByteView data = GroupData(r, object);
  const u8 kind = data.U8();
  if (!FieldsFit(r, data)) return;
  NestedText reference(r, 0, Nesting::Text);
  r.ObjectPosition = static_cast<u32>(InputOffset(data));
  BeginReference(r, kind != 0 ? ReferenceKind::Number : ReferenceKind::Page);
  Wp5LabelText(r, InputEndOf(data));
  EndReference(r);
  reference.Leave();
}

void Wp5MarkStart(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  const u8 type = data.U8();
  if (!FieldsFit(r, data)) return;
  if (type <= 15) {
    OpenTocMark(r, type);
    return;
  }
  const int number = (type & 0xDF) + 1;
  if ((type & 0x20) != 0 && object.end != WpObject::NoEnd) {
    char name[48];
    FormatString(name, sizeof name, "%s%d", _("List "), number);
    int index = ThisRun().UserListNames.AppendUnique(name);
    if (index >= 0) {
      // The same letters as the preamble's declaration, also past "z".
      std::fprintf(r.TextStream, "\\UserList{l%s}{", LetterLabel(index, 'a').Text());
      // The entry is the run of characters that follows the mark.
      i64 at = object.end;
      NestedText entry(r, 0);
      while (NestingAllowed(r) && at < r.InputEnd()) {
        WpSeek(r, at);
        if (r.Input.AtEnd()) break;
        const u8 c = r.Input.U8();
        if (!r.CodeFilters.Acts(Nesting::Keys, c)) break;
        r.ObjectPosition = static_cast<u32>(at);
        ConvertNestedObject(r, c);
        at = r.ObjectPosition;
      }
      entry.Leave();
      object.end = at;
      PutText(r, "}");
    }
  }
  r.Describe("Start MarkToL:%d", number);
}

void Wp5Justification(Wp5Reader& r, WpObject& object) { SetJustification(r, GroupData(r, object), FormatWp5); }
void Wp5SuppressPageNumbering(Wp5Reader& r, WpObject& object) {
  SuppressPageNumbering(r, GroupData(r, object), FormatWp5);
}
void Wp5PageNumberPosition(Wp5Reader& r, WpObject& object) { PageNumberPosition(r, GroupData(r, object), FormatWp5); }
void Wp5Color(Wp5Reader& r, WpObject& object) { SetColor(r, GroupData(r, object), FormatWp5); }

void Wp5PaletteColor(Wp5Reader& r, WpObject& object) {
  ByteView data = GroupData(r, object);
  data.Skip(1);
  const u8 index = data.U8();
  if (data.Failed()) {
    r.Describe("!Palette Color");
    return;
  }
  const auto& entry = WpgDefaultPalette[index];
  ColorRecord color = {entry[0], entry[1], entry[2]};
  ApplyColor(r, color);
}
void Wp5FootnoteNumber(Wp5Reader& r, WpObject& object) { SetFootnoteNumber(r, GroupData(r, object), FormatWp5); }
void Wp5EndnoteNumber(Wp5Reader& r, WpObject& object) { SetEndnoteNumber(r, GroupData(r, object), FormatWp5); }
void Wp5SetPageNumber(Wp5Reader& r, WpObject& object) { SetPageNumber(r, GroupData(r, object), FormatWp5); }
void Wp5Language(Wp5Reader& r, WpObject& object) { SetLanguage(r, GroupData(r, object), FormatWp5); }
void Wp5EndMark(Wp5Reader& r, WpObject& object) { EndTocMark(r, GroupData(r, object), FormatWp5); }
void Wp5DefinitionMark(Wp5Reader& r, WpObject& object) { DefinitionMark(r, GroupData(r, object), FormatWp5); }
void Wp5PlaceEndnotes(Wp5Reader& r, WpObject&) { PlaceEndnotes(r); }
void Wp5Date(Wp5Reader& r, WpObject&) { InsertDate(r); }
void Wp5ParagraphNumber(Wp5Reader& r, WpObject& object) { ParagraphNumber(r, GroupData(r, object)); }
void Wp5PageNumber(Wp5Reader& r, WpObject&) { InsertPageNumber(r); }
void Wp5HorizontalLine(Wp5Reader& r, WpObject& object) { HorizontalLine(r, GroupData(r, object), FormatWp5); }
