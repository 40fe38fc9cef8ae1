#include "readers/wordperfect/Wp6Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp6Groups.h"
#include "utils/BinaryIO.h"

namespace {

// Reports the group unless its fields were all there; true when they were.
bool FieldsFit(Wp6Reader& r, const ByteView& data) {
  if (!data.Failed()) return true;
  ReportCorruptedWp6Group(r, static_cast<i64>(r.ObjectPosition));
  return false;
}

// A font resource holds at byte 22 the length in bytes of the font's name, which follows it as u16
// characters (the real documents: 46 bytes for "Roman 10cpi Regular", 54 for "Times New Roman
// Regular", both with a few bytes after the name's closing 0).
constexpr u64 FontNameLengthField = 22;

}  // namespace

void Wp6ColumnDef(Wp6Reader& r, WpObject& object) {
  if (ThisRun().ColumnsFlag < 0) {
    r.Describe("!Col");
    return;
  }
  ByteView data = Wp6GroupData(r, object);
  data.Skip(3);
  data.U8();
  data.Skip(4);
  const u8 columns = data.U8();
  if (!FieldsFit(r, data)) return;
  SetColumns(r, static_cast<i8>(std::min<u8>(columns, 0x7F)));
  r.Describe("Col Def:%d", static_cast<int>(columns));
}

void Wp6LineSpacing(Wp6Reader& r, WpObject& object) {
  ByteView data = Wp6GroupData(r, object);
  data.Skip(3);
  // 16.16 fixed point: single spacing is 0x10000.
  const u32 spacing = data.LE32();
  if (!FieldsFit(r, data)) return;
  std::fputc(TagSpacing, r.TableStream);
  savestruct(r.TableStream, SpacingFields, static_cast<u16>(std::min<u32>(spacing >> 9, 0xFFFF)));
  r.Describe("Line Spacing %2.2f", spacing / 65536.0);
}

void Wp6TabSet(Wp6Reader& r, WpObject& object) {
  ByteView data = Wp6GroupData(r, object);
  data.Skip(3);
  const u8 kind = data.U8();
  const u16 width = data.LE16();
  // The real documents hold the number of entries in one byte.
  const u8 entries = data.U8();
  if (!FieldsFit(r, data)) return;
  const bool relative = (kind & 1) != 0;
  const i32 base = relative ? width + r.LeftEdge - r.LeftMargin : r.LeftEdge;
  int count = 0;
  i64 position = 0;
  // An entry with bit 7 of its byte set repeats the step from the previous position as often as
  // its low bits say.
  for (int i = 0; i < entries && data.Has(3); ++i) {
    const u8 b = data.U8();
    const u16 value = data.LE16();
    const int repeats = (b & 0x80) != 0 ? (b & 0x7F) : 1;
    for (int k = 0; k < repeats; ++k) {
      position = (b & 0x80) != 0 ? position + value : value;
      if (position > r.LeftEdge && position != 0xFFFF && position - base >= 0 && position - base <= 0xFFFF &&
          count < TabStopCapacity)
        r.TabStops[count++] = static_cast<u16>(position - base);
    }
  }
  r.TabCount = count;
  WriteTabRecord(r);
  r.Describe("TabSet:%s", relative ? "Rel" : "Abs");
}

void Wp6Hyphenation(Wp6Reader& r, WpObject& object) {
  ByteView data = Wp6GroupData(r, object);
  data.Skip(3);
  const u8 flag = data.U8();
  if (!FieldsFit(r, data)) return;
  SetHyphenation(r, flag);
}

void Wp6LineNumbering(Wp6Reader& r, WpObject& object) {
  ByteView data = Wp6GroupData(r, object);
  data.U8();
  const u8 count = data.U8();
  data.Skip(2 * u64{count} + 9);
  const u8 flag = data.U8();
  if (!FieldsFit(r, data)) return;
  LineNumbering(r, flag & 1);
}

void Wp6DefinitionMark(Wp6Reader& r, WpObject& object) {
  ByteView data = Wp6GroupData(r, object);
  data.Skip(6);
  const u8 kind = data.U8();
  if (!FieldsFit(r, data)) return;
  if (r.LineState == LineStatus::HasText || r.Attributes.count > 0) {
    AttrCloseTo(r.Attributes, r.TextStream, 0);
    NewLine(r);
  }
  switch (kind) {
    case 0:
      PutText(r, "\\tableofcontents");
      NewLine(r);
      r.Describe("Def Mark:ToC");
      break;
    case 1: r.Describe("!Def Mark:List"); break;
    case 2:
      PrintIndex(r);
      r.Describe("Def Mark:Index");
      break;
    case 3: r.Describe("!Def Mark:ToA"); break;
    default: r.Describe("!Def Mark:?Unknown"); break;
  }
}

void Wp6Font(Wp6Reader& r, WpObject& object) {
  ByteView data = Wp6GroupData(r, object);
  data.Skip(2);
  const u16 n = data.LE16();
  if (!FieldsFit(r, data)) return;
  std::string name;
  Wp6Resource entry;
  if (!r.ReadWp6Resource(n, entry) && entry.type == ResourceFont) {
    ByteView font = r.ResourceData(entry);
    font.Skip(FontNameLengthField);
    const u16 length = font.LE16();
    ByteView characters = font.Rest().Sub(0, std::min<u64>(length, font.Remaining()));
    while (characters.Has(2)) {
      const u16 c = characters.LE16();
      if (c == 0) break;
      name += CharToLatex(c, &r, r.InputCharset).Text();
    }
  }
  SetFont(r, 0, name.c_str());
  r.Describe("%sFont %.57s", Setting().UseNfss != 0 && !name.empty() ? "" : "!", name.c_str());
}

void Wp6BackTab(Wp6Reader& r, WpObject&) {
  if (Setting().KeepTabs == 0 || ThisRun().ColumnsFlag > 1 || r.LineEnvelope == Envelope::TableRow) {
    PutText(r, " ");
    r.Describe("!Back Tab");
    return;
  }
  if (r.LineEnvelope == Envelope::TabLine) {
    PutText(r, "\\< ");
  } else if (r.TabCount <= 0) {
    // Without a stop there is nothing to go back to.
    PutText(r, " ");
    r.Describe("!Back Tab");
    return;
  } else {
    std::fprintf(r.TextStream, "\\kern-%2.2fcm ", std::fabs(r.TabStops[0] - r.LeftEdge) / WpUnitsPerCm);
  }
  r.Describe("Back Tab");
}
