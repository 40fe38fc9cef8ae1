// Macintosh boxes (figures whose pictures are resources of the fork, equations), tables and
// captions.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/Captions.h"
#include "core/Floats.h"
#include "core/LineActions.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/Tables.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "equations/FormulaPlacement.h"
#include "equations/FormulaConversion.h"
#include "pictures/Pictures.h"
#include "readers/wordperfect/WpMac3Groups.h"

namespace {

i64 CursorOf(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Position()); }

// Indexed by the subcode.
const char* const BoxKindNames[] = {"Figure", "Table Box", "Text Box", "Usr Box", "Equation", "HTML Box"};
constexpr u8 EquationBox = 4;

// Offsets in a box group, counted from the start of its data.
constexpr u64 PlacementField = 14;
constexpr u64 RotationField = 36;
constexpr u64 ResourceField = 50;
constexpr u64 EntryCountField = 77;
constexpr u64 EntrySize = 8;

bool IsEquationCharacter(u8 code) {
  if (code >= 0x20 && code <= 0x7A) return true;
  switch (code) {
    case 0x0A:
    case 0x0D:
    case '&':
    case '~':
    case '(':
    case ')':
    case '{':
    case '}':
    case '|': return true;
    default: return false;
  }
}

// Gathers the equation text up to the limit, or to a code up to 5 or 0xEA. A backslash of the
// document becomes the byte 0x01; extended characters their math forms.
void CollectWpMac3Equation(WpMac3Reader& r, DynString& formula, i64 limit) {
  WalkWpMac3Text(r, r.ObjectPosition, limit, [&r, &formula](u8 code) {
    if (code <= 5 || code == 0xEA) return false;
    if (code == 0xA9) r.ObjectCode = code = '-';
    if (IsEquationCharacter(code)) {
      if (code == '\\') {
        // The document's own backslash, told apart from those the conversion writes.
        formula += '\x01';
        ++r.ObjectPosition;
        return true;
      }
      if (code == 0x0A || code == 0x0D) {
        formula += ' ';
      } else {
        if (code == '$' || code == '%') formula += '\\';
        formula += static_cast<char>(code);
      }
      if (r.LogStream != nullptr)
        r.HandleWpMac3Object();
      else
        ++r.ObjectPosition;
      return true;
    }
    if (code == 0xC0) {
      const i64 at = r.ObjectPosition;
      ByteView fields = r.Input.From(static_cast<u64>(at + 1));
      const u16 value = fields.LE16();
      // A Macintosh character of set 0x20, else a WordPerfect one.
      const bool mac = (value & 0xFF00) == 0x2000;
      DynString text((mac ? CharToLatex(value & 0xFF, &r, r.MacRomanCharset) : CharToLatex(value, &r, r.InputCharset)).Text());
      formula += TextToMath(text, value >> 8);
      r.Describe("%d,%d", value & 0xFF, value >> 8);
      fields.U8();
      if (fields.U8() == 0xC0 && !fields.Failed()) {
        r.ObjectPosition = static_cast<u32>(at + 5);
      } else {
        r.ObjectPosition = static_cast<u32>(at + 4);
        if (r.MessageOut != nullptr && ShowMessageOfKind(N_("0xC0 is not closed")))
          PutMessage(r.MessageOut, _("\nError: 0xC0 is not closed by its counterpart! File position=0x%X"),
                     static_cast<unsigned>(at));
      }
      return true;
    }
    r.HandleWpMac3Object();
    return true;
  });
}

// Converts the caption's objects.
void ConvertCaptionText(WpMac3Reader& r, i64 position, u16 length) {
  int words = 0;
  WalkWpMac3Text(r, position, position + length, [&r, &words](u8 code) {
    // Line ends before the first word would leave an empty line in the caption.
    if (words == 0 && (code == 0x0A || code == 0x0D)) code = ' ';
    if (code == 0x0A) code = 0x0D;
    r.ObjectCode = code;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) ++words;
    r.HandleWpMac3Object();
    return true;
  });
}

// Macintosh captions hold no label.
void PutWpMac3Caption(WpMac3Reader& r, CaptionForm form, i64 position, u16 length) {
  PutCaption(r, form, {[&] { ConvertCaptionText(r, position, length); }, {}});
}

bool Floats(const BoxDescriptor& box) {
  return (box.BoxKind == BoxFigure || box.BoxKind == BoxTable) && box.Placement != BoxInline;
}

void ConvertFigure(WpMac3Reader& r, const ByteView& data, BoxDescriptor& box, u16 resource) {
  const u16 rotation = data.Sub(RotationField, 2).BE16();
  if ((rotation & 0x8000) != 0) box.ScaleY = -box.ScaleY;
  box.Rotation = rotation & 0x0FFF;
  box.ContentKind = BoxHoldsPicture;
  const u32 length = r.FindMacResource(resource);
  if (length != 0) {
    box.DataStart = static_cast<u32>(WpInputPosition(r));
    box.DataLength = length;
    box.Embedded = BoxDataWpg6;
  }
  WpSeek(r, box.CaptionPosition);
  IncludeImage(r, nullptr, box);
  // A figure without a float still shows its caption, as a paragraph under it.
  if (!Floats(box) && box.CaptionLength != 0)
    PutWpMac3Caption(r, CaptionForm::Paragraph, box.CaptionPosition, box.CaptionLength);
}

void ConvertEquation(WpMac3Reader& r, const ByteView& data, BoxDescriptor& box, const NestedText& boxText) {
  box.ContentKind = BoxHoldsEquation;
  ByteView equation = data.From(box.CaptionPosition - data.Origin() + box.CaptionLength);
  const u16 length = equation.BE16();
  if (equation.Failed()) return;
  // The equation's text is collected for the formula converter: the handlers write none of it.
  const ScannedText collected(r);
  r.ObjectPosition = static_cast<u32>(CursorOf(equation));
  DynString formula;
  CollectWpMac3Equation(
      r, formula, std::min<i64>(CursorOf(equation) + length, CursorOf(data) + static_cast<i64>(data.Remaining())));
  AttrStackInit(r.Attributes);
  const bool repaired = ConvertWpFormula(r, formula);
  if (formula.IsEmpty()) return;
  // The repair note is a comment line: an inline formula must go on after it on a line of its own.
  if (repaired && box.Placement == BoxInline) formula += '\n';
  r.Attributes = boxText.OuterAttributes();
  PutFormula(r, formula.Text(), box);
}

constexpr int MaxTableColumns = 100;
// A column entry: two bytes, the width in points (big-endian, 16.16 fixed point), a u32.
constexpr u64 TableColumnSize = 10;
constexpr double MillimetresPerFixedPoint = 25.4 / 72 / 65536;

}  // namespace

void WpMac3Box(WpMac3Reader& r, WpObject& object) {
  const u8 kind = r.ObjectSubcode;
  const char* name = BoxKindNames[std::min<std::size_t>(kind, std::size(BoxKindNames) - 1)];
  const i64 position = r.ObjectPosition;
  if (kind == EquationBox) ++ThisRun().FormulaNumber;
  const ByteView data = WpMac3GroupData(r, object);
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.BoxKind = kind;
  ByteView fields = data;
  fields.Seek(PlacementField);
  const u16 placement = fields.BE16();
  fields.Seek(ResourceField);
  const u16 resource = fields.BE16();
  fields.Seek(EntryCountField);
  const u8 entries = fields.U8();
  if (fields.Failed()) {
    ReportCorruptedWpMac3Group(r, position);
    return;
  }
  box.Placement = (placement >> 8) & 3;
  box.SizeMode = placement & 3;
  fields.Skip(EntrySize * entries);
  const u16 captionLength = fields.BE16();
  if (fields.Failed() || !NestingAllowed(r)) {
    r.Describe("!%s", name);
    return;
  }
  box.CaptionPosition = static_cast<u32>(CursorOf(fields));
  box.CaptionLength = static_cast<u16>(std::min<u64>(captionLength, fields.Remaining()));

  AttrRemoveAndWrite(r, AttrUnderline);
  AttrRemoveAndWrite(r, AttrDoubleUnderline);
  for (int code = AttrPartTitle; code <= AttrGroup; ++code) AttrRemoveAndWrite(r, code);
  NestedText boxText(r, NestedText::KeepAttributes | NestedText::KeepEnvelope);
  if (kind == 0) {
    ConvertFigure(r, data, box, resource);
    r.Describe("Figure");
  } else if (kind == EquationBox) {
    ConvertEquation(r, data, box, boxText);
    r.Describe("Equation");
  } else {
    r.Describe("!%s", name);
  }
  ResumeAfterNestedLines(r);
  boxText.Leave();
}

void WpMac3Table(WpMac3Reader& r, WpObject& object) {
  if (r.LogStream != nullptr) std::fprintf(r.LogStream, "\n%*sStart Table", 2 * static_cast<i8>(r.NestingDepth), "");
  const i64 position = r.ObjectPosition;
  ByteView fields = WpMac3GroupData(r, object);
  u8 outer[4] = {}, inner[4] = {};
  fields.Skip(8);
  for (u8& b : outer) b = fields.U8();
  fields.Skip(24);
  for (u8& b : inner) b = fields.U8();
  fields.Skip(31);
  const u8 alignment = fields.U8();
  fields.Skip(23);
  const u8 columns = fields.U8();
  if (fields.Failed()) {
    ReportCorruptedWpMac3Group(r, position);
    return;
  }
  if (columns == 0 || columns > MaxTableColumns) {
    r.Describe("!Table Start");
    return;
  }
  if (!fields.Has(TableColumnSize * columns)) {
    ReportCorruptedWpMac3Group(r, position);
    return;
  }
  if (!NestingAllowed(r)) {
    r.Describe("!Table Start");
    return;
  }
  // The column letters follow the table's alignment, as the table gives no other; unlike 5.x and
  // 6.x, 1 centres.
  const int align = alignment & 7;
  TableFormat format;
  format.placement = align == 1   ? TablePlacement::Centred
                     : align == 2 ? TablePlacement::FlushRight
                                  : TablePlacement::Left;
  format.ruleBefore = outer[1];
  TableColumn column;
  column.align = (align == 0 || align == 4) ? ColumnAlign::Left : align == 2 ? ColumnAlign::Right : ColumnAlign::Centre;
  column.ruleAfter = inner[3];
  format.columns.assign(columns, column);
  format.columns.back().ruleAfter = outer[3];
  for (TableColumn& each : format.columns) {
    fields.Skip(2);
    each.width = static_cast<float>(fields.BE32() * MillimetresPerFixedPoint);
    fields.Skip(4);
  }
  Table table(r, std::move(format));

  // The rows and cells follow the definition, up to the end of the table or of the file.
  bool first = true;
  WalkWpMac3Text(r, object.end, r.InputEnd(), [&](u8 code) {
    const u8 subcode = code >= 0xD0 ? r.Input.Peek() : 0;
    if (code == 0xDC) ReturnToTableRow(r);
    if (first && !(code == 0xDC && subcode == 24)) TableRow(r, outer[0]);
    first = false;
    r.HandleWpMac3Object();
    object.end = r.ObjectPosition;
    return !(code == 0xDC && (subcode == 26 || subcode == 27));
  });
  if (static_cast<i64>(r.ObjectPosition) > object.end) object.end = r.ObjectPosition;
  table.Close();
}

void WpMac3Caption(WpMac3Reader& r, u16 length) {
  if (length == 0) return;
  PutWpMac3Caption(r, CaptionForm::Float, WpInputPosition(r), length);
}

void WpMac3CaptionLabel(WpMac3Reader& r, const BoxDescriptor& box) {
  if (box.CaptionLength == 0 || !NestingAllowed(r)) return;
  NestedText scan(r, NestedText::EmptyAttributes, Nesting::Scan);
  WalkWpMac3Text(r, box.CaptionPosition, i64{box.CaptionPosition} + box.CaptionLength, [&r](u8) {
    r.HandleWpMac3Object();
    return true;
  });
}
