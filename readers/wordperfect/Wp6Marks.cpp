#include "readers/wordperfect/Wp6Marks.h"

#include <cstdio>

#include "charsets/latex/CharToLatex.h"
#include "core/FileUtils.h"
#include "core/Labels.h"
#include "core/LineActions.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlerSupport.h"
#include "readers/wordperfect/Wp6Groups.h"

namespace {

// Reports the group unless its fields were all there; true when they were.
bool FieldsFit(Wp6Reader& r, const ByteView& data) {
  if (!data.Failed()) return true;
  ReportCorruptedWp6Group(r, static_cast<i64>(r.ObjectPosition));
  return false;
}

// The displayed text behind a number code holds at most this many letters or digits.
constexpr int DisplayedNumberLimit = 20;
constexpr int DisplayedFileNameLimit = 80;

// In the real documents a counter resource (type 17) holds 38 bytes of settings before the name
// ("  Niveau 1" in fc-TOPOPREC.WPD).
constexpr u64 CounterNameField = 38;

// Writes u16 characters as a label key, up to a 0 character or the end of the view.
void WriteLabelText(Wp6Reader& r, ByteView characters, KeyText form = KeyText::Key) {
  const OutputCodePageScope plainText(NoOutputCodePage);
  while (characters.Has(2)) {
    const u16 c = characters.LE16();
    if (c == 0) break;
    if (form == KeyText::Text) {
      std::fputs(CharToLatex(c, &r, r.InputCharset).Text(), r.TextStream);
      continue;
    }
    // A key's ASCII characters are taken as they are, as the 5.x keys are: the label escape spells
    // out those LaTeX cannot hold.
    const char ascii[2] = {static_cast<char>(c), '\0'};
    if (c >= 0x20 && c <= 0x7F)
      EscapeLabel(ascii, r.TextStream);
    else
      EscapeLabel(CharToLatex(c, &r, r.InputCharset).Text(), r.TextStream);
  }
}

// The name of the counter a group refers to: the characters of the first type-17 resource it lists
// (of every one, with all). A character without a LaTeX form is named by its number when
// numberUnknown.
DynString CounterName(Wp6Reader& r, ByteView& fields, bool all, bool numberUnknown) {
  const Wp6ResourceList list = ReadWp6ResourceList(fields);
  DynString name;
  if (fields.Failed()) return name;
  for (int i = 0; i < list.count; ++i) {
    Wp6Resource entry;
    if (r.ReadWp6Resource(list.numbers[i], entry)) return DynString();
    if (entry.type != ResourceCounterName) continue;
    ByteView characters = r.ResourceData(entry).From(CounterNameField);
    while (characters.Has(2)) {
      const u16 c = characters.LE16();
      if (c == 0) break;
      const i32 before = ThisRun().UnconvertedCharCount;
      const CharText text = CharToLatex(c, &r, r.InputCharset);
      if (numberUnknown && ThisRun().UnconvertedCharCount != before) {
        char number[16];
        FormatString(number, sizeof number, "W%u", static_cast<unsigned>(c));
        name += number;
      } else {
        name += text.Text();
      }
    }
    if (!all) break;
  }
  return name;
}

// The counter's name as LaTeX takes it, declared once in the preamble.
DynString DeclaredCounter(const DynString& name) {
  DynString safe = SafeCounterName(name);
  ThisRun().CounterNames.AppendUnique(safe.Text());
  return safe;
}

// Moves the object end over the displayed text: up to limit bytes for which accept holds, when the
// byte that stops them is the end code.
template <typename Accept>
void SkipDisplayedText(Wp6Reader& r, WpObject& object, u8 endCode, int limit, Accept&& accept) {
  if (object.end == WpObject::NoEnd) return;
  ByteView text = r.Input.From(static_cast<u64>(object.end));
  int count = 0;
  while (count < limit && !text.AtEnd() && accept(text.Peek())) {
    text.U8();
    ++count;
  }
  if (!text.AtEnd() && text.Peek() == endCode) object.end += count;
}

const char* NumberName(u8 subcode) {
  switch (subcode) {
    case 2: return "page";
    case 7: return "footnote";
    default: return "endnote";
  }
}

// The endnote counter exists only with the endnotes package; a refused one leaves the code out.
bool NumberCounterExists(u8 subcode) { return subcode == 2 || subcode == 7 || UseEndnoteCounter(); }

}  // namespace

void SkipWp6NumberDisplay(Wp6Reader& reader, WpObject& object, u8 endCode) {
  SkipDisplayedText(reader, object, endCode, DisplayedNumberLimit, IsAsciiAlnum);
}

DynString SafeCounterName(const DynString& name) {
  static const char* const Digits[] = {"zero", "one", "two", "three", "four", "five", "six", "sewen", "eight", "nine"};
  DynString safe;
  for (const char* p = name.Text(); *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      safe += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': safe += Digits[c - '0']; break;
      case '\\': safe += "backslash"; break;
      case '{': safe += "bracketon"; break;
      case '}': safe += "bracketoff"; break;
      case '%': safe += "percent"; break;
      case ',': safe += "comma"; break;
      case ' ': safe += "space"; break;
      case '?': safe += "question"; break;
      default: {
        // Any other byte is spelled by its two hex digits as letters, so that \the... still takes it.
        const char spelled[] = {'x', static_cast<char>('a' + (c >> 4)), static_cast<char>('a' + (c & 15)), '\0'};
        safe += spelled;
        break;
      }
    }
  }
  return safe;
}

void Wp6PageNumber(Wp6Reader& r, WpObject& object) {
  PutText(r, "\\thepage ");
  SkipWp6NumberDisplay(r, object, 0xDA);
  MarkLineHoldsText(r);
}

void Wp6FootnoteNumber(Wp6Reader& r, WpObject& object) {
  PutText(r, "\\thefootnote ");
  SkipWp6NumberDisplay(r, object, 0xDA);
  MarkLineHoldsText(r);
}

void Wp6EndnoteNumber(Wp6Reader& r, WpObject& object) {
  if (!UseEndnoteCounter()) {
    r.Describe("!Endnote Num");
    return;
  }
  PutText(r, "\\theendnote ");
  SkipWp6NumberDisplay(r, object, 0xDA);
  MarkLineHoldsText(r);
  r.Describe("Formatted Endnote Num");
}

void Wp6ParagraphNumberDisplay(Wp6Reader& r, WpObject& object) { SkipWp6NumberDisplay(r, object, 0xDA); }

void Wp6IncrementNumber(Wp6Reader& r, WpObject&) {
  const char* name = NumberName(r.ObjectSubcode);
  if (!NumberCounterExists(r.ObjectSubcode)) {
    r.Describe("!Inc %s Num", name);
    return;
  }
  std::fprintf(r.TextStream, "\\stepcounter{%s}", name);
  r.Describe("Inc %s Num", name);
}

void Wp6DecrementNumber(Wp6Reader& r, WpObject&) {
  const char* name = NumberName(r.ObjectSubcode);
  if (!NumberCounterExists(r.ObjectSubcode)) {
    r.Describe("!Dec %s Num", name);
    return;
  }
  std::fprintf(r.TextStream, "\\addtocounter{%s}{-1}", name);
  r.Describe("Dec %s Num", name);
}

void Wp6SetCounter(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  const DynString name = CounterName(r, fields, true, false);
  unsigned value = 0;
  if (!name.IsEmpty()) {
    fields.Skip(4);
    value = fields.LE16();
    if (!FieldsFit(r, fields)) return;
    std::fprintf(r.TextStream, "\\setcounter{%s}{%u}", DeclaredCounter(name).Text(), value);
  }
  r.Describe("Set Counter %.51s=%u", name.Text(), value);
}

void Wp6CounterDisplay(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  const DynString name = CounterName(r, fields, false, true);
  if (!name.IsEmpty()) {
    std::fprintf(r.TextStream, "\\the%s ", DeclaredCounter(name).Text());
    SkipWp6NumberDisplay(r, object, 0xDA);
    MarkLineHoldsText(r);
  }
  r.Describe("Counter %.55s", name.Text());
}

void Wp6IncrementCounter(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  const DynString name = CounterName(r, fields, false, false);
  if (!name.IsEmpty()) std::fprintf(r.TextStream, "\\stepcounter{%s}", DeclaredCounter(name).Text());
  r.Describe("Inc %.51s Counter", name.Text());
}

void Wp6DecrementCounter(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  const DynString name = CounterName(r, fields, false, false);
  if (!name.IsEmpty()) std::fprintf(r.TextStream, "\\addtocounter{%s}{-1}", DeclaredCounter(name).Text());
  r.Describe("Dec %.51s Counter", name.Text());
}

void Wp6Index(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  fields.Skip(2);
  const u16 n = fields.LE16();
  if (!FieldsFit(r, fields)) return;
  Wp6Resource entry;
  if (r.ReadWp6Resource(n, entry)) return;
  ByteView characters = r.ResourceData(entry);
  if (characters.LE16() != 0 || characters.Failed()) {
    r.WarnWp6Resource(n);
    return;
  }
  PutText(r, " ");
  BeginIndexEntry(r);
  WriteLabelText(r, characters.Rest(), KeyText::Text);
  EndIndexEntry(r);
}

void Wp6Label(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  fields.U8();
  const u8 count = fields.U8();
  const u16 n = fields.LE16();
  if (!FieldsFit(r, fields)) return;
  if (count != 1 && r.MessageOut != nullptr && ShowMessageOfKind(N_("label resources"))) {
    r.progress.ProgressEnd();
    PutMessage(r.MessageOut, _("\nWarning: Label contains unexpected amount of resources %d!"),
               static_cast<int>(count));
  }
  Wp6Resource entry;
  if (r.ReadWp6Resource(n, entry)) return;
  ByteView characters = r.ResourceData(entry);
  if (entry.type != ResourceLabelName || characters.Sub(0, 2).LE16() == 0) {
    r.WarnWp6Resource(n);
    return;
  }
  BeginLabel(r);
  WriteLabelText(r, characters);
  EndLabel(r);
}

void Wp6Reference(Wp6Reader& r, WpObject& object) {
  static const char* const KindNames[] = {"Page",   "Counter",   "CapNum",   "SecPage", "Chapter",
                                          "Volume", "Paragraph", "Footnote", "Endnote", "?"};
  static const int Kinds[] = {1, 2, 0, 3, 4, 5, 6, 7, 8};
  const int kind = r.ObjectSubcode / 2 < 9 ? Kinds[r.ObjectSubcode / 2] : 9;
  ByteView fields = Wp6GroupData(r, object);
  const u8 flags = fields.U8();
  fields.Skip((flags & 0x80) != 0 ? 7 : 2);
  if (!FieldsFit(r, fields)) return;
  BeginReference(r, kind != 0 ? ReferenceKind::Number : ReferenceKind::Page);
  WriteLabelText(r, fields.Rest());
  EndReference(r);
  if ((flags & 0x80) != 0) SkipWp6NumberDisplay(r, object, 0xD5);
  r.Describe("Ref:%s", KindNames[kind]);
}

void Wp6Filename(Wp6Reader& r, WpObject& object) {
  PutText(r, "\\jobname.tex");
  SkipDisplayedText(r, object, 0xD4, DisplayedFileNameLimit, [](u8 c) { return c != 0 && c <= 0x80; });
  MarkLineHoldsText(r);
}
