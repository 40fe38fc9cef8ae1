#include "readers/wordperfect/Wp5Boxes.h"

#include <algorithm>
#include <cstdio>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/Captions.h"
#include "core/Floats.h"
#include "charsets/latex/CharToLatex.h"
#include "equations/FormulaPlacement.h"
#include "core/LineActions.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "pictures/Pictures.h"
#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "readers/wordperfect/Wp5Groups.h"
#include "equations/FormulaConversion.h"

namespace {

// Indexed by the subcode; the last names a box of no known kind.
const char* const BoxKindNames[] = {"Figure", "Table Box", "Text Box", "Usr Box", "Equation", "!Box?"};

const char* BoxKindName(u8 subcode) {
  constexpr int last = static_cast<int>(std::size(BoxKindNames)) - 1;
  return BoxKindNames[std::min<int>(subcode, last)];
}

// Offsets in a box group, counted from the start of its data.
constexpr i64 PlacementField = 2;
constexpr i64 SizeModeField = 3;
constexpr i64 WidthField = 4;
constexpr i64 RotationField = 38;
constexpr i64 ContentTypeField = 48;
constexpr i64 FileNameField = 49;
constexpr i64 CaptionLengthField = 115;
constexpr i64 CaptionField = 117;
// Between the caption and the equation length.
constexpr i64 EquationGap = 10;

// WordPerfect units per millimetre of a box width.

enum BoxContent : u8 { ContentEmpty = 0, ContentPictureFile = 2, ContentEquation = 8, ContentText = 0x10 };

bool IsPacketPicture(u8 type) {
  return type == 0x80 || type == 0x82 || type == 0x83 || type == 0x8A || type == 0x8F || type == 0x90;
}

// Whether the object at ObjectPosition, whose code has been read, is a label (0xD7/8).
bool IsLabel(const Wp5Reader& r, u8 code) { return code == 0xD7 && r.Input.Peek() == 8; }

// The file name of a picture: printable bytes up to the first other one, trimmed.
DynString FileNameIn(ByteView bytes) {
  DynString name;
  while (!bytes.AtEnd()) {
    const u8 c = bytes.U8();
    if (c < 0x20 || c > 0x7F) break;
    name += static_cast<char>(c);
  }
  return name.Trim();
}

// The caption's length as the box gives it, cut to the bytes the box holds after the caption's start.
u16 CaptionLengthIn(const ByteView& data) {
  if (data.Size() < CaptionField) return 0;
  return static_cast<u16>(std::min<u64>(data.Sub(CaptionLengthField, 2).LE16(), data.Size() - CaptionField));
}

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
    case '|':
      return true;
    default:
      return false;
  }
}

// Whether the box's caption is written as the caption of a float (WriteCaption), which then
// also carries the label: pictures and text in figure and table boxes, and equations in table boxes.
// A displayed equation in any other box has no float; request 4 asks for its caption instead.
bool HasFloatCaption(const BoxDescriptor& box) {
  return box.ContentKind != BoxHoldsEquation || box.BoxKind == BoxTable;
}

// Whether BeginFloatBox opens a float for the box, which then asks for the caption itself.
bool Floats(const BoxDescriptor& box) {
  return (box.BoxKind == BoxFigure || box.BoxKind == BoxTable) && box.Placement != BoxInline;
}

// Converts the caption text at position, length bytes; labels inside are skipped, for the label
// walk to write behind the caption.
void ConvertCaptionText(Wp5Reader& r, i64 position, u16 length) {
  int words = 0;
  WalkText(r, position, position + length, [&r, &words](u8 code) {
    // Line ends before the first word would leave an empty line in the caption.
    if (words == 0 && (code == 0x0A || code == 0x0D)) code = ' ';
    if (code == 0x0A) code = 0x0D;
    r.ObjectCode = code;
    if (IsLabel(r, code)) {
      const ModeSwitch scanned(r, Nesting::Scan);
      r.HandleWp5Object();
      return true;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) ++words;
    r.HandleWp5Object();
    return true;
  });
}

// Converts the first label that the caption at position holds; true when it held one.
bool ConvertCaptionLabel(Wp5Reader& r, i64 position, u16 length) {
  bool found = false;
  WalkText(r, position, position + length, [&r, &found](u8 code) {
    if (!IsLabel(r, code)) {
      r.HandleWp5Object();
      return true;
    }
    const ModeSwitch converted(r, Nesting::Text);
    r.HandleWp5Object();
    found = true;
    return false;
  });
  return found;
}

void PutWp5Caption(Wp5Reader& r, CaptionForm form, i64 position, u16 length) {
  PutCaption(r, form,
             {[&] { ConvertCaptionText(r, position, length); },
              [&] { return ConvertCaptionLabel(r, position, length); }});
}

// The caption of a box that stands in the text without a float: a paragraph of its own under the
// box. A box placed in a line keeps the line whole and shows no caption, unless the box itself is
// left out (pictures switched off): then the caption is all that is left of it.
void WriteCaptionParagraph(Wp5Reader& r, const BoxDescriptor& box, bool boxLeftOut = false) {
  if (box.CaptionLength == 0 || (box.Placement == BoxInline && !boxLeftOut)) return;
  PutWp5Caption(r, CaptionForm::Paragraph, box.CaptionPosition, box.CaptionLength);
}

void ConvertEquation(Wp5Reader& r, const ByteView& data, BoxDescriptor& box, const NestedText& boxText) {
  box.ContentKind = BoxHoldsEquation;
  box.CaptionLength = CaptionLengthIn(data);
  box.CaptionPosition = static_cast<u32>(data.Origin() + CaptionField);
  ByteView equation = data.From(CaptionField + box.CaptionLength + EquationGap);
  const u16 length = equation.LE16();
  if (equation.Failed()) return;  // no room for an equation: nothing to write
  // The equation's text is collected for the formula converter: the handlers write none of it.
  const ScannedText collected(r);
  r.ObjectPosition = static_cast<u32>(InputOffset(equation));
  DynString formula;
  CollectWp5Equation(r, formula, std::min<i64>(InputEndOf(data), r.ObjectPosition + static_cast<i64>(length)));
  AttrStackInit(r.Attributes);
  bool repaired = ConvertWpFormula(r, formula);
  if (formula.IsEmpty()) return;
  // The repair note is a comment line: an inline formula must go on after it on a line of its own.
  if (repaired && box.Placement == BoxInline) formula += '\n';
  r.Attributes = boxText.OuterAttributes();
  PutFormula(r, formula.Text(), box);
  if (boxText.OuterEnvelope() == Envelope::TableRow && r.LineState == LineStatus::Empty)
    MarkLineHoldsObject(r);
}

void ConvertTextBox(Wp5Reader& r, const ByteView& data, BoxDescriptor& box) {
  box.ContentKind = BoxHoldsText;
  box.CaptionLength = CaptionLengthIn(data);
  box.CaptionPosition = static_cast<u32>(data.Origin() + CaptionField);
  const i64 textStart = static_cast<i64>(data.Origin() + CaptionField + box.CaptionLength);
  if (box.SizeMode != BoxTextWidth && box.Width <= 1.0f && r.MessageOut != nullptr) {
    r.progress.ProgressEnd();
    PutMessage(r.MessageOut, _("\nWarning: The width of the Box is %f, are you sure?"), box.Width);
  }
  if (r.LineState == LineStatus::AfterCentring) {
    std::fputs("%", r.TableStream);
    PutText(r, "%");
    NewLine(r);
    MarkLineHoldsText(r);
  }
  if (r.LineState == LineStatus::HasText) NewLine(r);
  const u8 wantsCaption = BeginFloatBox(r, box);
  OpenNestedLines(r);
  WalkText(r, textStart, InputEndOf(data), [&r](u8) {
    r.HandleWp5Object();
    return true;
  });
  EndBoxTextLines(r);
  if (wantsCaption != 0) {
    WpSeek(r, box.CaptionPosition);
    Wp5Caption(r, box.CaptionLength);
  } else {
    WriteCaptionParagraph(r, box);
  }
  EndFloatBox(r, box);
  CloseNestedLines(r);
}

void ConvertPicture(Wp5Reader& r, const ByteView& data, BoxDescriptor& box, u8 content, const DynString& name) {
  if (IsPacketPicture(content)) {
    const u16 rotation = data.Sub(RotationField, 2).LE16();
    if ((rotation & 0x8000) != 0) box.ScaleY = -box.ScaleY;
    box.Rotation = rotation & 0x0FFF;
    // Pictures are numbered in the order of their boxes, also past one that could not be read.
    const ByteView picture = Wp5GraphicsObject(r, r.NextGraphicsNumber++);
    if (picture.Size() != 0) {
      box.DataLength = static_cast<u32>(picture.Size());
      box.DataStart = static_cast<u32>(picture.Origin());
      box.Embedded = BoxDataWpg5;
    }
  }
  box.ContentKind = BoxHoldsPicture;
  box.CaptionPosition = static_cast<u32>(data.Origin() + CaptionField);
  box.CaptionLength = CaptionLengthIn(data);
  IncludeImage(r, name.IsEmpty() ? nullptr : name.Text(), box);
  if (!Floats(box)) WriteCaptionParagraph(r, box, ThisRun().ImageStyle == ImageStyleNone);
}

}  // namespace

void Wp5Box(Wp5Reader& r, WpObject& object) {
  const u8 subcode = r.ObjectSubcode;
  const char* kind = BoxKindName(subcode);
  const i64 position = r.ObjectPosition;
  const ByteView data = GroupData(r, object);
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.BoxKind = subcode;
  if (subcode == 4) ++ThisRun().FormulaNumber;
  r.ObjectPosition = static_cast<u32>(data.Origin());
  if (data.Size() < FileNameField) {
    ReportCorruptedGroup(r, position);
    return;
  }
  if (!NestingAllowed(r)) {
    r.Describe("!%s", kind);
    return;
  }
  ByteView fields = data.Sub(0, FileNameField);
  fields.Seek(PlacementField);
  box.Placement = fields.U8() & 3;
  fields.Seek(SizeModeField);
  box.SizeMode = fields.U8() & 3;
  fields.Seek(WidthField);
  box.Width = static_cast<float>(fields.LE16()) / static_cast<float>(WpUnitsPerMm);
  fields.Seek(ContentTypeField);
  const u8 content = fields.U8();
  const DynString name = FileNameIn(data.From(FileNameField));

  AttrRemoveAndWrite(r, AttrUnderline);
  AttrRemoveAndWrite(r, AttrDoubleUnderline);
  for (int code = AttrPartTitle; code <= AttrGroup; ++code) AttrRemoveAndWrite(r, code);
  NestedText boxText(r, NestedText::KeepAttributes | NestedText::KeepEnvelope);

  if (content == ContentEmpty) {
    r.Describe("%s:Empty", kind);
  } else if (content == ContentEquation) {
    ConvertEquation(r, data, box, boxText);
    r.Describe("%s", kind);
  } else if (content == ContentText) {
    ConvertTextBox(r, data, box);
    r.Describe("%s", kind);
  } else if (content == ContentPictureFile || IsPacketPicture(content)) {
    ConvertPicture(r, data, box, content, name);
    r.Describe("%s", kind);
  } else {
    r.Describe("!%s", kind);
  }

  ResumeAfterNestedLines(r);
  boxText.Leave();
}

ByteView Wp5GraphicsObject(Wp5Reader& r, int n) {
  const i64 packet = r.GraphicsPacketOffset;
  const i64 documentStart = r.DocumentStart;
  if (packet != 0 && n >= 0) {
    ByteView lengths = r.Input.From(static_cast<u64>(packet));
    const u16 count = lengths.LE16();
    if (!lengths.Failed() && n < count) {
      i64 picture = packet + 2 + 4 * static_cast<i64>(count);
      i64 length = 0;
      for (int i = 0; i <= n && !lengths.Failed(); ++i) {
        const u32 entry = lengths.LE32();
        if (i < n) picture += entry;
        length = lengths.Failed() ? -1 : entry;
      }
      if (n == count - 1) length = documentStart - picture - 1;
      // The picture lies in the prefix, which ends where the document starts.
      if (length > 0 && picture + length < documentStart)
        return r.Input.Sub(static_cast<u64>(picture), static_cast<u64>(length));
    }
  }
  r.progress.ProgressEnd();
  if (r.MessageOut != nullptr) PutMessage(r.MessageOut, _("\nError: Graphics object #%d cannot be read!"), n);
  std::fflush(stdout);
  return {};
}

void CollectWp5Equation(Wp5Reader& r, DynString& formula, i64 limit) {
  WalkText(r, r.ObjectPosition, limit, [&r, &formula](u8 code) {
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
      // With a log the character is also logged, which moves the walk on; without one, a byte is taken.
      if (r.LogStream != nullptr) r.HandleWp5Object();
      return true;
    }
    if (code == 0xC0) {
      const u16 character = r.Input.LE16();
      DynString text(CharToLatex(character, &r, r.InputCharset).Text());
      formula += TextToMath(text, character >> 8);
    }
    r.HandleWp5Object();
    return true;
  });
}

void Wp5Caption(Wp5Reader& r, u16 length) {
  if (length == 0) return;
  PutWp5Caption(r, CaptionForm::Float, WpInputPosition(r), length);
}

void Wp5CaptionLabel(Wp5Reader& r, const BoxDescriptor& box) {
  if (box.CaptionLength == 0 || HasFloatCaption(box)) return;
  // A displayed equation outside a table box: the caption's text stands beside the formula, and the
  // label inside the environment takes the equation's number.
  PutWp5Caption(r, CaptionForm::BesideFormula, box.CaptionPosition, box.CaptionLength);
}
