#include "readers/wordperfect/Wp6Notes.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/HeaderFooterText.h"
#include "core/LineActions.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/Tables.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "core/LengthUnits.h"
#include "readers/wordperfect/Wp6Groups.h"

namespace {

// Reports the group unless its fields were all there; true when they were.
bool FieldsFit(Wp6Reader& r, const ByteView& data) {
  if (!data.Failed()) return true;
  ReportCorruptedWp6Group(r, static_cast<i64>(r.ObjectPosition));
  return false;
}

// The text of resource n, or none (reported) when the entry is refused or holds no text.
std::optional<Wp6Text> TextOfResource(Wp6Reader& r, u16 n, bool cutAllowed) {
  Wp6Resource entry;
  if (r.ReadWp6Resource(n, entry)) return std::nullopt;
  std::optional<Wp6Text> text = r.TextOf(entry, cutAllowed);
  if (!text) r.WarnWp6Resource(n);
  return text;
}

// Whether the text of a resource may be converted here: not when it is already being converted (the
// document's texts form a loop, reported as a corrupted group) nor past the depth or the budget of
// nested texts (the budget warns once itself).
bool MayConvertResourceText(Wp6Reader& r, bool entered, i64 position) {
  if (!entered || !WithinNestedDepth(r)) {
    ReportCorruptedWp6Group(r, position);
    return false;
  }
  return NestingAllowed(r);
}

constexpr int MaxCommentLevel = 10;

void WriteCommentPrefix(Wp6Reader& r, int level) {
  for (int i = 0; i < std::min(level, MaxCommentLevel); ++i) PutText(r, "%");
}

// The text of the comment of resource n (whose data names the resource that holds the text) at the
// given level: every line of it begins with as many "%" as the level; a comment in it goes one level
// deeper. False when a resource was refused.
bool ConvertComment(Wp6Reader& r, u16 n, int level, i64 position) {
  Wp6Resource entry;
  if (r.ReadWp6Resource(n, entry)) return false;
  ByteView head = r.ResourceData(entry);
  const u8 first = head.U8();
  head.U8();
  const u16 textNumber = head.LE16();
  if (head.Failed() || first != 1) {
    r.WarnWp6Resource(n);
    return false;
  }
  Wp6Resource textEntry;
  if (r.ReadWp6Resource(textNumber, textEntry)) return false;
  ByteView text = r.ResourceData(textEntry);
  if (text.U8() != 1 || !text.Skip(9)) {
    r.WarnWp6Resource(textNumber);
    return false;
  }
  const ResourceInConversion inComment(r, textNumber);
  if (!MayConvertResourceText(r, inComment.Entered(), position)) return false;
  NestedText comment(r, NestedText::EmptyAttributes, Nesting::Keys);
  WriteCommentPrefix(r, level);
  WalkWp6Text(r, Wp6Offset(text), Wp6EndOf(text), [&r, level](u8 code) {
    if (code < 2) return false;
    const i64 at = r.ObjectPosition;
    const bool nested = code == 0xD4 && r.Input.Peek() == 0x1D;
    r.HandleWp6Object();
    if (nested) {
      const i64 next = r.ObjectPosition;
      ByteView fields = r.Input.Sub(static_cast<u64>(at + 4), 4);
      fields.Skip(2);
      const u16 inner = fields.LE16();
      EndCommentLine(r);
      if (!fields.Failed()) ConvertComment(r, inner, level + 1, at);
      WriteCommentPrefix(r, level);
      r.ObjectPosition = static_cast<u32>(next);
    } else if (code == 0xCC || code == 0xCF || code == 0xD0) {
      EndCommentLine(r);
      WriteCommentPrefix(r, level);
    }
    return true;
  });
  EndCommentLine(r);
  return true;
}

// The text of a note: hard returns, hard pages and table rows break the line inside the note, soft
// returns and table cells become blanks; text between "Global on" and "Global off" (the note's number as the word processor shows
// it) is skipped. In an endnote the first tab ends the line.
void ConvertNoteText(Wp6Reader& r, const Wp6Text& text, bool endnote) {
  bool tabSeen = false;
  WalkWp6Text(r, text.start, text.end, [&](u8 code) {
    const u8 subcode = r.Input.Peek();
    const bool skipping = r.NestingMode == Nesting::Scan;
    if (code == 0xC7 || code == 0xCC || code == 0xCF) {
      if (!skipping) PutText(r, code == 0xCF ? " " : " \\\\ ");
      ++r.ObjectPosition;
    } else if (code == 0xD0) {
      {
        const ModeSwitch keys(r, Nesting::Keys);
        r.HandleWp6Object();
      }
      // A table's rows break the note's line like hard returns, its cells are blanks.
      if (!skipping && (subcode == 4 || subcode == 6 || subcode == 9 || subcode == 0x0B || subcode == 0x0D))
        PutText(r, " \\\\ ");
      if (!skipping && (subcode == 1 || subcode == 3 || subcode == 0x0A)) PutText(r, " ");
    } else if (code == 0xDD) {
      r.HandleWp6Object();
      if (subcode == 0x0A) r.NestingMode = Nesting::Scan;
      if (subcode == 0x0B) r.NestingMode = Nesting::Text;
    } else {
      if (endnote && !tabSeen && code == 0xE0 && subcode == 0x11 && !skipping) {
        tabSeen = true;
        NewLine(r);
      }
      r.HandleWp6Object();
      r.CopyPlainText(text.end);
    }
    return true;
  });
  r.NestingMode = Nesting::Text;
}

void WriteNote(Wp6Reader& r, WpObject& object, bool endnote) {
  const i64 position = r.ObjectPosition;
  const char* name = endnote ? "Endnote" : "Footnote";
  ByteView fields = Wp6GroupData(r, object);
  fields.Skip(2);
  const u16 n = fields.LE16();
  if (!FieldsFit(r, fields)) return;
  r.Describe("%s", name);
  const std::optional<Wp6Text> text = TextOfResource(r, n, true);
  if (!text) return;
  const ResourceInConversion inNote(r, n);
  if (!MayConvertResourceText(r, inNote.Entered(), position)) return;
  {
    Note note(r, endnote ? NoteKind::Endnote : NoteKind::Footnote);
    ConvertNoteText(r, *text, endnote);
  }

  // The number the word processor shows for the note follows the group, up to the note's end code
  // (0xD7 with an odd subcode); it is skipped. Another note's start ends the search, so that no text
  // between the two is lost.
  NestedText number(r, NestedText::KeepAttributes, Nesting::Scan);
  std::optional<i64> endCode;
  int objects = 0;
  WalkWp6Text(r, object.end, r.InputEnd(), [&](u8 code) {
    if (code == 0xD7) {
      if ((r.Input.Peek() & 1) != 0) endCode = r.ObjectPosition;
      return false;
    }
    r.HandleWp6Object();
    return ++objects < 20;
  });
  number.Leave();
  r.Describe("%s", name);
  if (endCode) {
    object.end = *endCode;
  } else if (r.MessageOut != nullptr && ShowMessageOfKind(N_("note index"))) {
    r.progress.ProgressEnd();
    PutMessageText(r.MessageOut, _("\nWarning: Cannot remove strange Endnote index!"));
  }
}

// The occurrence argument of HeaderFooter for the occurrence byte's low two bits.
constexpr int Occurrences[4] = {0, 2, 4, 1};

// Where a table's column definitions stop.
constexpr std::size_t MaxTableColumns = 80;

const char* const UndoTypeNames[] = {"Invalid Start", "Invalid End", "Valid Start", "Valid End"};

// Updates the stack of skipped undo groups for an undo group of the given type and number met while
// skipping.
void TrackUndo(Wp6Reader& r, u8 type, int number) {
  switch (type) {
    case 0: r.UndoStack.Push(-number); break;
    case 2: r.UndoStack.Push(number); break;
    case 1:
    case 3: {
      if (type == 1) number = -number;
      int popped = r.UndoStack.PopTop();
      while (popped != number && !r.UndoStack.IsEmpty()) {
        if (r.MessageOut != nullptr && ShowMessageOfKind(N_("undo stack"))) {
          r.progress.ProgressEnd();
          PutMessage(r.MessageOut, _("\nError: Undo/Redo stack is corrupted, Type=%d!"), static_cast<int>(type));
        }
        popped = r.UndoStack.PopTop();
      }
      break;
    }
    default: break;
  }
}

}  // namespace

void Wp6CommentCode(Wp6Reader& r, WpObject& object) {
  const i64 position = r.ObjectPosition;
  ByteView fields = Wp6GroupData(r, object);
  fields.Skip(2);
  const u16 n = fields.LE16();
  if (!FieldsFit(r, fields)) return;
  const LineStatus savedState = r.LineState;
  if (!ConvertComment(r, n, 1, position)) {
    if (r.ObjectDescription[0] == '\0') r.Describe("Comment");
    return;
  }
  // The text goes on in the next line, where TeX drops the blanks at the start: the empty group keeps
  // the blank that followed the comment in the document.
  if (ResumeAfterComment(r, savedState)) PutText(r, "{}");
  r.Describe("Comment");
}

void Wp6Footnote(Wp6Reader& r, WpObject& object) { WriteNote(r, object, false); }
void Wp6Endnote(Wp6Reader& r, WpObject& object) { WriteNote(r, object, true); }

void Wp6HeaderFooter(Wp6Reader& r, WpObject& object) {
  static const char* const Names[] = {"Header A", "Header B", "Footer A", "Footer B", "!Watermark A", "!Watermark B"};
  const u8 kind = r.ObjectSubcode;
  if (kind > 5) {
    r.Describe("!Unknown");
    return;
  }
  r.Describe("%s", Names[kind]);
  if (kind > 3) return;
  const i64 position = r.ObjectPosition;
  ByteView fields = Wp6GroupData(r, object);
  fields.U8();
  const u8 count = fields.U8();
  u16 n = 0;
  u8 occurrence = 0;
  if (count != 0) {
    n = fields.LE16();
    fields.Skip(2 * u64{count});
    occurrence = fields.U8();
  }
  if (!FieldsFit(r, fields)) return;
  // A header or footer without a text is switched off: from here on no page shows the old one.
  const bool switchedOff = count == 0;
  std::optional<Wp6Text> text;
  std::optional<ResourceInConversion> inHeader;
  if (!switchedOff) {
    text = TextOfResource(r, n, true);
    if (!text) return;
    inHeader.emplace(r, n);
  }
  if (!MayConvertResourceText(r, !inHeader || inHeader->Entered(), position)) return;
  HeaderFooterText header(r, kind, switchedOff ? 0 : Occurrences[occurrence & 3],
                          {.centredLineEnd = HeaderFooterText::CentredLineEnd::StructuralLine,
                           .script = HeaderFooterText::ScriptInside::Latin});
  if (text) ConvertWp6Text(r, text->start, text->end);
  header.Close();
  r.Describe("%s", Names[kind]);
}

void Wp6Overstrike(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  if (!fields.Skip(3)) {
    ReportCorruptedWp6Group(r, r.ObjectPosition);
    return;
  }
  // The attributes switch back to what they were, closing what the characters opened.
  const AttributeStack before = r.Attributes;
  ++r.NestingDepth;
  int characters = 0;
  while (fields.Has(2)) {
    const u16 value = fields.LE16();
    if (value == 0) break;
    r.ObjectDescription[0] = '\0';
    if (value >= 0xFC66 && value <= 0xFC75) {
      SwitchAttributeOn(r, value - 0xFC66);
    } else if (value >= 0xFC76 && value <= 0xFC85) {
      SwitchAttributeOff(r, value - 0xFC76);
    } else {
      const CharText converted = CharToLatex(value, &r, r.InputCharset);
      const char* text = converted.Text();
      if (characters++ == 0) {
        CharacterStr(r, text);
      } else {
        AttrEmitOpens(r.Attributes, r.TextStream);
        r.Attributes.mathStart = 0;
        PutText(r, "\\llap{");
        CharacterStr(r, text);
        PutText(r, "}");
      }
    }
    if (r.LogStream != nullptr) {
      if (r.ObjectDescription[0] != '\0')
        std::fprintf(r.LogStream, "\n%*s [%s] ", 2 * static_cast<i8>(r.NestingDepth), "", r.ObjectDescription);
      else
        std::fprintf(r.LogStream, " [%u] ", static_cast<unsigned>(value));
    }
  }
  DynString closing;
  AttrSwitchToStr(r.Attributes, before, closing);
  PutText(r, closing.Text());
  --r.NestingDepth;
  if (characters > 0) MarkLineHoldsText(r);
  r.Describe("Overstrike");
}

void Wp6Table(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  const u8 flags = fields.U8();
  u8 placement = 0;
  if ((flags & 0x80) != 0) {
    const u8 count = fields.U8();
    fields.Skip(2 * u64{count} + 3);
    placement = fields.U8();
  }
  if (!FieldsFit(r, fields)) return;
  if (object.end == WpObject::NoEnd || !NestingAllowed(r)) {
    r.Describe("!Table Start");
    return;
  }

  // The column groups follow the definition, possibly behind one undo group. A group's data holds
  // 10 bytes (the column's width at 4), the attribute word and the alignment byte.
  TableFormat format;
  format.placement = (placement & 3) == 1   ? TablePlacement::FlushRight
                     : (placement & 3) == 2 ? TablePlacement::Centred
                                            : TablePlacement::Left;
  i64 end = object.end;
  bool undoSkipped = false;
  while (format.columns.size() < MaxTableColumns) {
    ByteView head = r.Input.Sub(static_cast<u64>(end), 4);
    const u8 code = head.U8();
    const u8 subcode = head.U8();
    if (!undoSkipped && code == 0xF1 && subcode == 0x00) {
      undoSkipped = true;
      end += Wp6FixedLengths[1];
      continue;
    }
    const u16 length = head.LE16();
    if (head.Failed() || code != 0xD4 || subcode != 0x2C) break;
    ByteView group = r.Input.Sub(static_cast<u64>(end + 4), length >= 7 ? length - 7u : 0u);
    TableColumn column;
    group.Skip(4);
    column.width = static_cast<float>(group.LE16() / WpUnitsPerMm);
    group.Skip(4);
    column.fontFlags = static_cast<u16>(group.LE32());
    const int alignment = group.U8() & 7;
    column.align = alignment == 0 ? ColumnAlign::Left : alignment == 3 ? ColumnAlign::Right : ColumnAlign::Centre;
    if (group.Failed() || length < 7) break;
    format.columns.push_back(column);
    end += length;
  }
  if (format.columns.empty()) {
    r.Describe("!Table Start");
    return;
  }
  object.end = end;
  Table table(r, std::move(format));

  // The rows and cells follow the definition, up to the end of the table or of the file.
  bool ended = false;
  WalkWp6Text(r, object.end, r.InputEnd(), [&](u8 code) {
    const u8 subcode = r.Input.Peek();
    ended = (code == 0xD0 && subcode >= 0x11 && subcode <= 0x13) || (code >= 0xBD && code <= 0xBF);
    if (code == 0xD0 || (code >= 0xBD && code <= 0xC6)) ReturnToTableRow(r);
    if (code == 0xE0) {
      // Tabs and indents inside a cell would open environments inside the table's row: a blank.
      {
        const ModeSwitch keys(r, Nesting::Keys);
        r.HandleWp6Object();
      }
      PutText(r, " ");
      return true;
    }
    r.HandleWp6Object();
    return !ended;
  });
  object.end = std::max<i64>(r.ObjectPosition, object.end);
  table.Close();
}

void Wp6Undo(Wp6Reader& r, WpObject& object) {
  ByteView fields = Wp6GroupData(r, object);
  u8 type = fields.U8();
  const u16 number = fields.LE16();
  if (!FieldsFit(r, fields)) return;
  if (type > 3 && r.MessageOut != nullptr && ShowMessageOfKind(N_("undo type"))) {
    r.progress.ProgressEnd();
    PutMessage(r.MessageOut, _("\nWarning: Strange Undo type:%d!"), static_cast<int>(type));
  }
  if (Setting().UndoRedoFlag != 0 && type == 0 && r.UndoStack.IsEmpty() && object.end != WpObject::NoEnd &&
      NestingAllowed(r)) {
    // The text of an undone edit: skipped up to the group that closes it, nested groups counted.
    r.UndoStack.Push(-static_cast<int>(number));
    if (r.LogStream != nullptr)
      std::fprintf(r.LogStream, "\n%*sIgnored from undo %d:", 2 * static_cast<i8>(r.NestingDepth), "",
                   static_cast<int>(number));
    NestedText skipped(r, NestedText::KeepAttributes, Nesting::Scan);
    i64 end = r.InputEnd();
    WalkWp6Text(r, object.end, r.InputEnd(), [&](u8 code) {
      if (code == 0xF1) {
        ByteView undo = r.Input.Sub(static_cast<u64>(WpInputPosition(r)), 3);
        const u8 innerType = undo.U8();
        const u16 innerNumber = undo.LE16();
        if (!undo.Failed()) TrackUndo(r, innerType, innerNumber);
        if (r.UndoStack.IsEmpty()) {
          r.HandleWp6Object();
          end = r.ObjectPosition;
          return false;
        }
      }
      r.HandleWp6Object();
      return true;
    });
    // A group never closed leaves the undo stack as it is, so the rest of the document stays hidden.
    r.UndoStack.Erase();
    object.end = end;
    skipped.Leave();
    type = 0;
  }
  const char* bang = Setting().UndoRedoFlag != 0 ? "" : "!";
  if (type <= 3)
    r.Describe("%sUndo (%s:%d)", bang, UndoTypeNames[type], static_cast<int>(number));
  else
    r.Describe("%sUndo (?%d:%d)", bang, static_cast<int>(type), static_cast<int>(number));
}
