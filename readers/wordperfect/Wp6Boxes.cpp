#include "readers/wordperfect/Wp6Boxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "charsets/SingleByteLetters.h"
#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/Captions.h"
#include "core/FileUtils.h"
#include "core/Floats.h"
#include "core/LineActions.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedConversion.h"
#include "core/NestedText.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/LengthUnits.h"
#include "equations/FormulaPlacement.h"
#include "equations/FormulaConversion.h"
#include "pictures/Pictures.h"
#include "readers/wordperfect/Wp6Groups.h"

namespace {

// Box kinds beyond those of Floats.h: a box whose style has a name of the user's, which takes the
// kind of what it turns out to hold, and an OLE equation box.
constexpr u8 BoxTextKind = 3;
constexpr u8 BoxEquationKind = 4;
constexpr u8 BoxOleEquation = 5;
constexpr u8 BoxUserNamed = 100;

// The OLE data of a box starts with 103 bytes of the word processor's own before the compound file.
constexpr u32 OleDataSkip = 103;
constexpr u8 OleFirstByte = 0xD0;

// The bytes between a box's resource list and its flag word of optional blocks.
constexpr u64 BoxFixedPart = 20;

struct StyleKind {
  u16 code;
  u8 kind;
  const char* description;
};
const StyleKind StyleKinds[] = {
    {0x0000, BoxFigure, "Fig Box"},          {0xFFFF, BoxTable, "Table Box"},      {0xFFFE, BoxTextKind, "Text Box"},
    {0xFFFD, BoxOther, "User Box"},          {0xFFFC, BoxEquationKind, "Equ Box"}, {0xFFFB, BoxOther, "Button"},
    {0xFFF9, BoxOleEquation, "OLE Equ Box"},
};

// What the resources of a box say.
struct BoxParts {
  std::optional<u16> contents;
  std::optional<u16> caption;
  bool pictureSeen = false;
  std::optional<Wp6Resource> ole;
  DynString fileName;
};

void WriteCaptionParagraph(Wp6Reader& r, const BoxDescriptor& box);

// Whether the object at ObjectPosition, whose code has been read, is a label (0xD4/8).
bool IsLabel(const Wp6Reader& r, u8 code) { return code == 0xD4 && r.Input.Peek() == 8; }

// The box style: the kind of the box, its size mode and width.
void ReadBoxStyle(Wp6Reader& r, const Wp6Resource& entry, BoxDescriptor& box) {
  ByteView style = r.ResourceData(entry);
  const u16 t = style.LE16();
  style.Skip(2 * u64{t} + 2);
  const u16 u = style.LE16();
  style.Skip(2);
  const u16 code = style.LE16();
  if (style.Failed()) return;
  bool known = false;
  for (const StyleKind& k : StyleKinds) {
    if (k.code != code) continue;
    box.BoxKind = k.kind;
    r.Describe("%s", k.description);
    known = true;
  }
  if (!known && static_cast<i16>(code) > 0) {
    box.BoxKind = BoxUserNamed;
    r.Describe("User Named");
  }
  ByteView records = r.ResourceData(entry).From(u64{u} + 2 * u64{t} + 6);
  records.Skip(records.LE16());
  const u16 length = records.LE16();
  ByteView size = records.Sub(records.Position(), length);
  size.Skip(2);
  const u8 mode = size.U8();
  size.Skip(8);
  const u16 width = size.LE16();
  if (size.Failed()) return;
  box.SizeMode = (mode >> 2) & 3;
  box.Width = static_cast<float>(width / WpUnitsPerMm);
}

// The picture entry: its data or OLE object, and the picture's file name, spelled so that LaTeX
// and the file system take it.
void ReadPicture(Wp6Reader& r, const Wp6Resource& entry, BoxParts& parts, BoxDescriptor& box, u16& last) {
  ByteView data = r.ResourceData(entry);
  if ((entry.flags & 1) != 0) {
    const u16 count = data.LE16();
    for (int i = 0; i < count && data.Has(2); ++i) {
      const u16 n = data.LE16();
      last = n;
      Wp6Resource listed;
      if (r.ReadWp6Resource(n, listed)) continue;
      if (listed.type == ResourcePictureData) {
        box.Embedded = BoxDataWpg6;
        box.DataStart = listed.offset;
        box.DataLength = listed.size;
      } else if (listed.type == ResourceOleData && box.BoxKind == BoxOleEquation) {
        parts.ole = listed;
      }
    }
    data.Skip(2 * u64{count});
  }
  DynString name;
  while (data.Has(2)) {
    const u16 c = data.LE16();
    if (c == 0 || c == 0xFFFF) break;
    if (c > 3838 || c == 1 || c == 10 || c == 26) continue;
    if (c == '$' || c == '-' || c == '\\' || c == '_') {
      name += static_cast<char>(c);
      continue;
    }
    DynString text(CharToLatex(c, &r, r.InputCharset).Text());
    text = ReplaceAll(text, "\\", "");
    text = ReplaceAll(text, "{}", "");
    text = ReplaceAll(text, "{", "_opb");
    text = ReplaceAll(text, "}", "_clb");
    name += ReplaceAll(text, "~", "_tld");
  }
  if (name.Length() > 0 && name.Text()[name.Length() - 1] == ' ') name = SubString(name, 0, name.Length() - 1);
  parts.fileName = name;
  parts.pictureSeen = true;
}

// The optional blocks behind the resource list: the box's width, its content type, mirroring and
// rotation.
void ReadBoxBlocks(ByteView& fields, BoxDescriptor& box) {
  fields.Skip(BoxFixedPart);
  const u16 f = fields.LE16();
  for (int bit = 15; bit >= 11 && !fields.Failed(); --bit) {
    if ((f & (1u << bit)) == 0) continue;
    const u16 s = fields.LE16();
    ByteView block = fields.Sub(fields.Position(), s);
    fields.Skip(s);
    if (bit == 14) {
      const u16 g = block.LE16();
      block.Skip(((g & 0x8000) ? 2 : 0) + ((g & 0x4000) ? 2 : 0) + ((g & 0x2000) ? 5 : 0) + ((g & 0x1000) ? 3 : 0));
      if ((g & 0x0800) != 0) {
        block.U8();
        const u16 w = block.LE16();
        if (!block.Failed() && w != 0) box.Width = static_cast<float>(w / WpUnitsPerMm);
      }
    } else if (bit == 13) {
      // Offsets counted from the block's start, its size included.
      ByteView contents = fields.Sub(fields.Position() - s - 2, u64{s} + 2);
      contents.Skip(2);
      const u16 h = contents.LE16();
      u64 v = (h & 0x8000) != 0 ? 6 : 4;
      u8 type = 0;
      if ((h & 0x4000) != 0) {
        type = contents.Sub(v, 1).U8();
        ++v;
      }
      if ((h & 0x2000) != 0) {
        ByteView sub = contents.From(v);
        const u16 s4 = sub.LE16();
        v += u64{s4} + 2;
        if (type == 3) {
          const u16 k = sub.LE16();
          sub.Skip(((k & 0x8000) ? 2 : 0) + ((k & 0x4000) ? 4 : 0));
          if ((k & 0x2000) != 0) {
            sub.U8();
            const u8 mirror = sub.U8();
            if (!sub.Failed() && (mirror & 0x80) != 0) box.ScaleY = -box.ScaleY;
            if (!sub.Failed() && (mirror & 0x40) != 0) box.ScaleX = -box.ScaleX;
          }
          sub.Skip(((k & 0x1000) ? 8 : 0) + ((k & 0x0800) ? 8 : 0));
          if ((k & 0x0400) != 0) {
            sub.Skip(2);
            const u16 rotation = sub.LE16();
            if (!sub.Failed()) box.Rotation = rotation;
          }
        }
      }
      if ((h & 0x1000) != 0) v += 2;
      if ((h & 0x0800) != 0) {
        ByteView width = contents.Sub(v, 2);
        const u16 w = width.LE16();
        if (!width.Failed()) box.Width = static_cast<float>(w / WpUnitsPerMm);
      }
    }
  }
}

// The text of an accepted type-8 entry that lies whole inside it.
std::optional<Wp6Text> BoxText(Wp6Reader& r, u16 n) {
  Wp6Resource entry;
  if (r.ReadWp6Resource(n, entry)) return std::nullopt;
  std::optional<Wp6Text> text = r.TextOf(entry, false);
  if (!text) r.WarnWp6Resource(n);
  return text;
}

void SetCaption(Wp6Reader& r, const BoxParts& parts, BoxDescriptor& box) {
  if (!parts.caption) return;
  const std::optional<Wp6Text> text = BoxText(r, *parts.caption);
  if (!text) return;
  box.CaptionPosition = static_cast<u32>(text->start);
  box.CaptionLength = static_cast<u16>(std::min<i64>(text->end - text->start, 0xFFFF));
}

void StartOwnLines(Wp6Reader& r) {
  if (r.LineState == LineStatus::AfterCentring) {
    std::fputs("%", r.TableStream);
    PutText(r, "%");
    NewLine(r);
    MarkLineHoldsText(r);
  }
  if (r.LineState == LineStatus::HasText) NewLine(r);
}

void ConvertTextBox(Wp6Reader& r, const BoxParts& parts, BoxDescriptor& box) {
  if (box.BoxKind == BoxUserNamed) box.BoxKind = BoxTextKind;
  const std::optional<Wp6Text> text = BoxText(r, *parts.contents);
  if (!text) return;
  const ResourceInConversion inBox(r, *parts.contents);
  if (!inBox.Entered()) {
    ReportCorruptedWp6Group(r, r.ObjectPosition);
    return;
  }
  StartOwnLines(r);
  const u8 wantsCaption = BeginFloatBox(r, box);
  OpenNestedLines(r);
  r.NestingMode = Nesting::Text;
  ConvertWp6Text(r, text->start, text->end);
  EndBoxTextLines(r);
  SetCaption(r, parts, box);
  if (wantsCaption != 0 && box.CaptionLength != 0) {
    WpSeek(r, box.CaptionPosition);
    Wp6Caption(r, box.CaptionLength);
  } else {
    WriteCaptionParagraph(r, box);
  }
  EndFloatBox(r, box);
  CloseNestedLines(r);
}

// The equation's text as the formula converter takes it; the caller's scan keeps the handlers from
// writing it.
void CollectEquation(Wp6Reader& r, const Wp6Text& text, DynString& formula) {
  WalkWp6Text(r, text.start, text.end, [&](u8 code) {
    if (code == 0) return false;
    if (code <= 0x20) {
      DynString character(CharToLatex(Wp6SingleByteCharacter(code), &r, r.InputCharset).Text());
      formula += TextToMath(character, 1);
    } else if (code <= 0x7F) {
      if (code == '$')
        formula += "\\$ ";
      else if (code == '%')
        formula += "\\% ";
      // The document's own backslash, told apart from those the conversion writes.
      else if (code == '\\')
        formula += '\x01';
      else
        formula += static_cast<char>(code);
      ++r.ObjectPosition;
      return true;
    } else if (code == 0xCC || code == 0xCF || code == 0xD0 || code == 0x80 || code == 0x87) {
      formula += ' ';
    } else if (code == 0x81) {
      formula += '~';
    } else if (code == 0x82 || code == 0x83 || code == 0x85) {
      formula += "\\-";
    } else if (code == 0x84) {
      formula += '-';
    } else if (code == 0x86) {
      formula += "{\\penalty0}";
    } else if (code == 0xF0) {
      ByteView value = r.Input.Sub(static_cast<u64>(WpInputPosition(r)), 2);
      const u16 character = value.LE16();
      if (!value.Failed()) {
        DynString converted(CharToLatex(character, &r, r.InputCharset).Text());
        formula += TextToMath(converted, character >> 8);
      }
    }
    r.HandleWp6Object();
    return true;
  });
}

// True when a formula was written.
bool ConvertFormula(Wp6Reader& r, const BoxParts& parts, BoxDescriptor& box, const NestedText& boxText) {
  if (box.BoxKind == BoxUserNamed) box.BoxKind = BoxEquationKind;
  ++ThisRun().FormulaNumber;
  SetCaption(r, parts, box);
  const std::optional<Wp6Text> text = BoxText(r, *parts.contents);
  if (!text) return false;
  AttrStackInit(r.Attributes);
  DynString formula;
  // The equation's text is collected for the formula converter: the handlers write none of it.
  const ScannedText collected(r);
  CollectEquation(r, *text, formula);
  const bool repaired = ConvertWpFormula(r, formula);
  if (formula.IsEmpty()) return false;
  // The repair note is a comment line: an inline formula must go on after it on a line of its own.
  if (repaired && box.Placement == BoxInline) formula += '\n';
  r.Attributes = boxText.OuterAttributes();
  StartOwnLines(r);
  PutFormula(r, formula.Text(), box);
  // A formula in the line has no place for its caption beside it.
  if (box.Placement == BoxInline) WriteCaptionParagraph(r, box);
  if (boxText.OuterEnvelope() == Envelope::TableRow && r.LineState == LineStatus::Empty)
    MarkLineHoldsObject(r);
  return true;
}

// The OLE object of an equation box: copied to a file of its own and converted by the reader that
// detection finds for it (a compound file: "OLE Stream", and its equation stream "MTEF"); when none
// converts it a comment line names the copy, and the object counts as not converted.
void ConvertOleEquation(Wp6Reader& r, const Wp6Resource& ole) {
  if (ole.size <= OleDataSkip) {
    ReportCorruptedWp6Group(r, r.ObjectPosition);
    return;
  }
  const ByteView data = r.ResourceData(ole).From(OleDataSkip);
  // Removed when the box is done, unless the user keeps the temporary files.
  NestedCopy name;
  FILE* copy = name.Create(MergePaths(Setting().OutputDir, NextEmbeddedImageName(".OLE"), false));
  if (copy == nullptr) {
    if (r.MessageOut != nullptr && ShowMessageOfKind(N_("OLE copy"))) {
      r.progress.ProgressEnd();
      PutMessage(r.MessageOut, _("\nError: File '%s' can not be created."), name.Name());
    }
    return;
  }
  if (data.Bytes()[0] != OleFirstByte && r.MessageOut != nullptr && ShowMessageOfKind(N_("OLE offset"))) {
    r.progress.ProgressEnd();
    PutMessageText(r.MessageOut, _("\nWarning: Incorrect guess of OLE offset. Please send me this file for analysis."));
  }
  const bool written = std::fwrite(data.Bytes().data(), 1, data.Size(), copy) == data.Size();
  const bool closed = std::fclose(copy) == 0;
  if (written && closed) {
    // A reader that found nothing to convert in it (a compound file that does not open) leaves the
    // object as not converted.
    const NestedResult nested = ConvertNested(r, name, {.shownName = name.Name()});
    if (nested.outcome == NestedOutcome::Converted && nested.pass > 0) return;
  }
  StartOwnLines(r);
  std::fprintf(r.TextStream, "%% OLE object %s not converted", name.Name());
  NewLine(r);
  ++ThisRun().IgnoredObjectCount;
}

// Converts the caption's text at position, length bytes; labels inside are skipped, for the label
// walk to write behind the caption.
void ConvertCaptionText(Wp6Reader& r, i64 position, u16 length) {
  int words = 0;
  WalkWp6Text(r, position, position + length, [&](u8 code) {
    // Line breaks, and the tabs and indents that a caption's lines may hold, which would open
    // environments inside the caption's argument, become blanks once the caption has a word.
    if (code == 0xD0 || code == 0xE0) {
      {
        const ModeSwitch keys(r, Nesting::Keys);
        r.HandleWp6Object();
      }
      if (words > 0) PutText(r, " ");
      return true;
    }
    // A caption is one line: its line ends are blanks (a soft return taken as a line end would join
    // the words on either side of it).
    if (code == 0xB9 || code == 0xCC || code == 0xCF) code = 0x80;
    r.ObjectCode = code;
    if (IsLabel(r, code)) {
      const ModeSwitch scanned(r, Nesting::Scan);
      r.HandleWp6Object();
      return true;
    }
    if (IsAsciiAlnum(code)) ++words;
    r.HandleWp6Object();
    return true;
  });
}

// Converts the first label that the caption at position holds; true when it held one.
bool ConvertCaptionLabel(Wp6Reader& r, i64 position, u16 length) {
  bool found = false;
  WalkWp6Text(r, position, position + length, [&](u8 code) {
    if (!IsLabel(r, code)) {
      r.HandleWp6Object();
      return true;
    }
    const ModeSwitch converted(r, Nesting::Text);
    r.HandleWp6Object();
    found = true;
    return false;
  });
  return found;
}

void PutWp6Caption(Wp6Reader& r, CaptionForm form, i64 position, u16 length) {
  PutCaption(r, form,
             {[&] { ConvertCaptionText(r, position, length); },
              [&] { return ConvertCaptionLabel(r, position, length); }});
}

// The caption of a box that has no float to hold it: a paragraph of its own behind the box, so that
// no caption is lost.
void WriteCaptionParagraph(Wp6Reader& r, const BoxDescriptor& box) {
  if (box.CaptionLength == 0 || box.CaptionPosition == 0) return;
  PutWp6Caption(r, CaptionForm::Paragraph, box.CaptionPosition, box.CaptionLength);
}

}  // namespace

void Wp6Box(Wp6Reader& r, WpObject& object) {
  const i64 position = r.ObjectPosition;
  r.Describe("!Box");
  ByteView fields = Wp6GroupData(r, object);
  fields.U8();
  const u8 n = fields.U8();
  if (fields.Failed()) {
    ReportCorruptedWp6Group(r, position);
    return;
  }
  if (n == 0) {
    if (r.MessageOut != nullptr && ShowMessageOfKind(N_("box resources"))) {
      r.progress.ProgressEnd();
      PutMessage(r.MessageOut, _("\nWarning: Box contains unexpected amount of resources %d!"), 0);
    }
    return;
  }
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.Placement = r.ObjectSubcode == 0 ? BoxInline : r.ObjectSubcode == 2 ? BoxOwnPage : 0;
  BoxParts parts;
  u8 content = 0;
  for (int i = 0; i < n; ++i) {
    const u16 number = fields.LE16();
    if (fields.Failed()) {
      ReportCorruptedWp6Group(r, position);
      return;
    }
    if (number == 0) {
      if (r.MessageOut != nullptr && ShowMessageOfKind(N_("resource 0"))) {
        r.progress.ProgressEnd();
        PutMessageText(r.MessageOut, _("\nWarning: Resource #0 should not be referred from data!"));
      }
      continue;
    }
    Wp6Resource entry;
    if (r.ReadWp6Resource(number, entry)) return;
    switch (entry.type) {
      case ResourceText:
        // A text after the contents, a picture's among them, is the caption.
        if (!parts.contents)
          parts.contents = number;
        else
          parts.caption = number;
        if (content == 0) content = box.BoxKind == BoxEquationKind ? BoxHoldsEquation : BoxHoldsText;
        break;
      case ResourceFormula: content = BoxHoldsEquation; break;
      case ResourcePicture: {
        u16 last = number;
        ReadPicture(r, entry, parts, box, last);
        if (parts.contents) parts.caption = *parts.contents;
        parts.contents = last;
        content = BoxHoldsPicture;
        break;
      }
      case ResourceBoxStyle: ReadBoxStyle(r, entry, box); break;
      default: break;
    }
  }
  ReadBoxBlocks(fields, box);
  if (!NestingAllowed(r)) return;
  // A caption that holds this box again would be converted again and again.
  std::optional<ResourceInConversion> inCaption;
  if (parts.caption) {
    inCaption.emplace(r, *parts.caption);
    if (!inCaption->Entered()) {
      ReportCorruptedWp6Group(r, position);
      return;
    }
  }

  AttrRemoveAndWrite(r, AttrUnderline);
  AttrRemoveAndWrite(r, AttrDoubleUnderline);
  for (int code = AttrPartTitle; code <= AttrGroup; ++code) AttrRemoveAndWrite(r, code);
  NestedText boxText(r, NestedText::KeepAttributes | NestedText::KeepEnvelope);
  // The box's contents are objects with descriptions of their own; the box keeps the one its style gave.
  char description[ObjectDescriptionSize];
  FormatString(description, sizeof description, "%s", r.ObjectDescription);
  box.ContentKind = content;
  bool formulaWritten = false;
  if (content == BoxHoldsText && parts.contents) {
    ConvertTextBox(r, parts, box);
  } else if (content == BoxHoldsPicture && box.BoxKind == BoxOleEquation && parts.ole) {
    ConvertOleEquation(r, *parts.ole);
  } else if (content == BoxHoldsPicture) {
    if (box.BoxKind == BoxUserNamed) box.BoxKind = BoxFigure;
    SetCaption(r, parts, box);
    IncludeImage(r, parts.fileName.IsEmpty() ? nullptr : parts.fileName.Text(), box);
    const bool floated = (box.BoxKind == BoxFigure || box.BoxKind == BoxTable) && box.Placement != BoxInline;
    if (!floated) WriteCaptionParagraph(r, box);
  } else if (content == BoxHoldsEquation && parts.contents) {
    formulaWritten = ConvertFormula(r, parts, box, boxText);
  }
  ResumeAfterNestedLines(r);
  boxText.Leave();
  // A box whose contents were refused as corrupted stays named so.
  if (std::strcmp(r.ObjectDescription, "Corrupted!!") == 0) return;
  r.Describe("%s", formulaWritten && std::strcmp(description, "!Box") == 0 ? "Box:Formula" : description);
}

void Wp6Caption(Wp6Reader& r, u16 length) {
  if (length == 0) return;
  PutWp6Caption(r, CaptionForm::Float, WpInputPosition(r), length);
}

void Wp6CaptionLabel(Wp6Reader& r, const BoxDescriptor& box) {
  // The caption of a float was written with it, its label behind it.
  const bool floatCaption = box.ContentKind != BoxHoldsEquation || box.BoxKind == BoxTable;
  if (box.CaptionLength == 0 || box.CaptionPosition == 0 || floatCaption) return;
  // A displayed equation: the caption's text stands beside the formula, and the label inside the
  // environment takes the equation's number.
  PutWp6Caption(r, CaptionForm::BesideFormula, box.CaptionPosition, box.CaptionLength);
}
