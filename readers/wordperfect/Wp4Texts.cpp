#include <cstdio>
#include <cstring>
#include <span>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/HeaderFooterText.h"
#include "core/Labels.h"
#include "core/LineActions.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp4Groups.h"
#include "readers/wordperfect/WpDecoders.h"

namespace {

// Where the next byte equal to code lies at or behind from and before to, else to (bounded by the
// end of the input).
i64 NextCopyOf(const Wp4Reader& r, i64 from, i64 to, u8 code) {
  from = std::max<i64>(from, 0);
  to = std::min(to, r.InputEnd());
  if (from >= to) return std::max(from, to);
  const std::span<const u8> rest = r.Input.Sub(static_cast<u64>(from), static_cast<u64>(to - from)).Bytes();
  const void* found = std::memchr(rest.data(), code, rest.size());
  if (found == nullptr) return to;
  return from + (static_cast<const u8*>(found) - rest.data());
}
i64 NextCopyOf(const Wp4Reader& r, i64 from, u8 code) { return NextCopyOf(r, from, r.InputEnd(), code); }

// A header or footer holds the text of a few lines; a scan for its end gives up after this many
// bytes, so that a document of many headers without end is not scanned to its end for each of them.
constexpr i64 HeaderScanLimit = 64 * 1024;

// Behind the next copy of the code, or the end of the input: where a group that is not converted ends.
i64 BehindNextCopy(const Wp4Reader& r, i64 from, u8 code) {
  return std::min(NextCopyOf(r, from, code) + 1, r.InputEnd());
}

// Walks the objects from `from` up to `to` (or the end of the file): step gets each byte with
// ObjectPosition at it, ObjectCode set and the input behind it, and returns false to stop; a step that
// does not move ObjectPosition has taken one byte. Returns where the walk stopped: at the byte whose
// step said stop, else at the end.
template <typename Step>
i64 WalkWp4Text(Wp4Reader& r, i64 from, i64 to, Step&& step) {
  const i64 end = std::min(to, r.InputEnd());
  r.ObjectPosition = static_cast<u32>(std::max<i64>(from, 0));
  while (static_cast<i64>(r.ObjectPosition) < end) {
    const i64 at = r.ObjectPosition;
    WpSeek(r, at);
    if (r.Input.AtEnd()) break;
    r.ObjectCode = r.Input.U8();
    if (!step(r.ObjectCode)) return at;
    if (static_cast<i64>(r.ObjectPosition) <= at) r.ObjectPosition = static_cast<u32>(at + 1);
  }
  return std::min<i64>(r.ObjectPosition, r.InputEnd());
}

// A walk that converts every object up to the closing code: the position of that code, or the end
// of the input when there is none.
i64 ConvertUpTo(Wp4Reader& r, i64 from, i64 to, u8 closing) {
  return WalkWp4Text(r, from, to, [&r, to, closing](u8 code) {
    if (code == closing) return false;
    if (code != 0) {
      r.HandleWp4Object();
      r.CopyPlainText(to);
    }
    return true;
  });
}

// Behind the closing code at `at`, or the end of the input.
i64 Behind(const Wp4Reader& r, i64 at) { return std::min(at + 1, r.InputEnd()); }

// 4.x makes an endnote whose package the user refused a footnote itself, so that the preamble needs
// no substitute for \endnote.
NoteKind Wp4NoteKind(bool endnote) {
  return endnote && !PackageRefused(PackageEndnotes) ? NoteKind::Endnote : NoteKind::Footnote;
}

// The note with the text from..to converted up to the closing code, in the given mode. Gives where
// the text stopped.
i64 WriteNote(Wp4Reader& r, NoteKind kind, i64 from, i64 to, u8 closing, Nesting mode = Nesting::Text) {
  Note note(r, kind);
  r.NestingMode = mode;
  const i64 stop = ConvertUpTo(r, from, to, closing);
  note.End();
  return stop;
}

// A byte of a description: shown as itself when printable.
void DescribeByte(Wp4Reader& r, const char* what, u8 c) {
  if (c >= 0x20 && c <= 0x7E)
    r.Describe("%s %c", what, c);
  else
    r.Describe("%s \\x%02X", what, static_cast<unsigned>(c));
}

bool IsWp4AttributeCode(u8 c) { return (c >= 0x90 && c <= 0x97) || (c >= 0xB2 && c <= 0xBD); }

// The short form of a table-of-authorities entry that the log shows.
constexpr std::size_t ShortFormLimit = 59;

}  // namespace

void ReportCorruptedWp4Group(Wp4Reader& reader, i64 position) {
  ReportInconsistentObject(reader, position);
  reader.Describe("Corrupted!!");
}

void Wp4Comment(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  if (!NestingAllowed(r)) {
    object.end = BehindNextCopy(r, start, 0xF2);
    r.Describe("!Comment");
    return;
  }
  const LineStatus savedState = r.LineState;
  NestedText comment(r, NestedText::EmptyAttributes, Nesting::Keys);
  PutText(r, "%");
  const i64 stop = WalkWp4Text(r, start + 4, r.InputEnd(), [&r](u8 code) {
    if (code == 0xF2) return false;
    if (code == 0) {
      // The rest of the comment is not text.
      r.ObjectPosition = static_cast<u32>(NextCopyOf(r, r.ObjectPosition, 0xF2));
      return true;
    }
    if (code == 0x0A || code == 0x0D) {
      EndCommentLine(r);
      PutText(r, "%");
    }
    // Control codes convert nothing in this mode; they are still sized and logged.
    r.HandleWp4Object();
    return true;
  });
  object.end = Behind(r, stop);
  object.logLength = static_cast<u16>(std::min<i64>(object.end - start + 1, 0xFFFF));
  EndCommentLine(r);
  comment.Leave();
  // The text goes on in the next line, where TeX drops the blanks at the start: the empty group keeps
  // the blank that followed the comment in the document.
  if (ResumeAfterComment(r, savedState)) PutText(r, "{}");
  r.Describe("Comment");
}

void Wp4Note(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  ByteView head = r.Input.From(static_cast<u64>(start));
  const u8 kind = head.U8();
  const char* name = kind == 2 ? "Endnote" : "Footnote";
  if (!NestingAllowed(r) || head.Failed()) {
    object.end = BehindNextCopy(r, start, 0xE2);
    r.Describe("!%s", name);
    return;
  }
  const NoteKind noteKind = Wp4NoteKind(kind == 2);
  // The numbering part runs to 0xFF; a note that closes inside it has no text.
  // Both searches stop at the closing code, so that no note looks further than its own end.
  const i64 closing = NextCopyOf(r, start + 1, 0xE2);
  const i64 numbering = NextCopyOf(r, start + 1, closing, 0xFF);
  i64 stop = closing;
  if (numbering < closing)
    stop = WriteNote(r, noteKind, numbering + 3, r.InputEnd(), 0xE2);
  else
    WriteNote(r, noteKind, closing, closing, 0xE2);
  object.end = Behind(r, stop);
  object.logLength = static_cast<u16>(std::min<i64>(object.end - start + 1, 0xFFFF));
  r.Describe("%s", name);
}

void Wp4Footnote(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  if (!NestingAllowed(r)) {
    object.end = BehindNextCopy(r, start, 0xD2);
    r.Describe("!Footnote");
    return;
  }
  const i64 stop = WriteNote(r, NoteKind::Footnote, start + 5, r.InputEnd(), 0xD2, Nesting::Keys);
  object.end = Behind(r, stop);
  object.logLength = static_cast<u16>(std::min<i64>(object.end - start + 1, 0xFFFF));
  r.Describe("Footnote");
}

void Wp4HeaderFooter(Wp4Reader& r, WpObject& object) {
  const i64 s = static_cast<i64>(r.ObjectPosition) + 1;
  ByteView head = r.Input.From(static_cast<u64>(s));
  const u8 definition = head.U8();
  const char* name = (definition & 3) <= 1 ? "Header" : "Footer";
  const i64 textStart = s + 6;

  // The text ends at 0xFF followed by a byte, the new definition and the closing 0xD1, or at a 0xD1
  // without them. The walk that finds it converts nothing and logs nothing.
  u8 newDefinition = 0;
  i64 textEnd = -1;
  const i8 savedLog = r.LogObjects;
  {
    NestedText scan(r, 0, Nesting::Scan);
    r.LogObjects = 0;
    WalkWp4Text(r, textStart, textStart + HeaderScanLimit, [&](u8 code) {
      if (code == 0xFF) {
        ByteView tail = r.Input.From(r.ObjectPosition + u64{1});
        tail.U8();  // subcode
        newDefinition = tail.U8();
        if (tail.U8() == 0xD1 && !tail.Failed()) {
          textEnd = r.ObjectPosition;
          object.end = r.ObjectPosition + i64{4};
        }
        return false;
      }
      if (code == 0xD1) {
        newDefinition = static_cast<u8>(definition | 4);
        textEnd = r.ObjectPosition;
        object.end = r.ObjectPosition + i64{1};
        return false;
      }
      r.HandleWp4Object();
      return true;
    });
  }
  r.LogObjects = savedLog;
  // A header or footer whose end is not there is dropped; the walk goes on behind its code.
  if (textEnd < 0 || !NestingAllowed(r)) {
    object.end = WpObject::NoEnd;
    WpSeek(r, s);
    r.Describe("!%s", name);
    return;
  }

  HeaderFooterText text(r, newDefinition & 3, newDefinition >> 2,
                        {.lines = HeaderLines::Uncounted,
                         .centredLineEnd = HeaderFooterText::CentredLineEnd::StructuralLine,
                         .outerAttributes = HeaderFooterText::OuterAttributes::LeftOpen});
  WalkWp4Text(r, textStart, textEnd, [&r](u8 code) {
    if (code == 0xFF || code == 0xD1) return false;
    r.HandleWp4Object();
    return true;
  });
  text.Close();
  r.Describe("%s", name);
}

void Wp4Index(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  if (!NestingAllowed(r)) {
    object.end = BehindNextCopy(r, start, 0xEA);
    r.Describe("!Index");
    return;
  }
  NestedText entry(r, NestedText::EmptyAttributes, Nesting::Keys);
  PutText(r, " ");
  BeginIndexEntry(r);
  // The entry's characters are text, which the index action writes as makeindex reads it; a line
  // end inside is a blank.
  const i64 stop = WalkWp4Text(r, start, r.InputEnd(), [&r](u8 code) {
    switch (code) {
      case 0xEA: return false;
      case 0: r.ObjectPosition = static_cast<u32>(NextCopyOf(r, r.ObjectPosition, 0xEA)); return true;
      case 0xE1:
        // Extended characters are dropped from keys.
        r.ObjectPosition += 3;
        return true;
      case 0x0A:
      case 0x0D:
        PutText(r, " ");
        ++r.ObjectPosition;
        return true;
      default: r.HandleWp4Object(); return true;
    }
  });
  EndIndexEntry(r);
  object.end = Behind(r, stop);
  entry.Leave();
  r.Describe("Index");
}

void Wp4Overstrike(Wp4Reader& r, WpObject& object) {
  // At the start of a line there is nothing to print over.
  if (r.LineState <= LineStatus::Empty || !NestingAllowed(r)) {
    r.Describe("!Overstrike");
    return;
  }
  const i64 behind = static_cast<i64>(r.ObjectPosition) + 1;
  u8 c = 0;
  NestedText overstrike(r, 0);
  WalkWp4Text(r, behind, r.InputEnd(), [&](u8 code) {
    if (IsWp4AttributeCode(code)) {
      r.HandleWp4Object();
      return true;
    }
    c = code;
    if ((code >= 0x20 && code <= 0x7F) || code == 0xE1) {
      AttrEmitOpens(r.Attributes, r.TextStream);
      const i32 mathStart = r.Attributes.mathStart;
      const u8 pending = r.ScriptPending;
      r.Attributes.mathStart = 0;
      r.ScriptPending = 0;
      PutText(r, "\\llap{");
      r.HandleWp4Object();
      PutText(r, "}");
      object.end = r.ObjectPosition;
      r.Attributes.mathStart = mathStart;
      if (pending != 0) {
        AttrRemoveAndWrite(r, AttrSuperscript);
        AttrRemoveAndWrite(r, AttrSubscript);
      }
    } else {
      // Nothing to print over: the codes read go back to the walk.
      object.end = behind;
    }
    return false;
  });
  overstrike.Leave();
  if (object.end == WpObject::NoEnd) object.end = r.InputEnd();
  MarkLineHoldsText(r);
  DescribeByte(r, "Overstrike", c);
}

void Wp4PrinterCommand(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  if (!NestingAllowed(r)) {
    object.end = BehindNextCopy(r, start, 0xDF);
    r.Describe("!Ptr Cmnd");
    return;
  }
  // The command's text stays in the output, hidden from TeX.
  const LineStatus savedState = r.LineState;
  AttrPush(r.Attributes, AttrHidden);
  NestedText command(r, 0);
  const i64 stop = ConvertUpTo(r, start + 1, r.InputEnd(), 0xDF);
  command.Leave();
  AttrRemoveAndWrite(r, AttrHidden);
  object.end = Behind(r, stop);
  object.logLength = static_cast<u16>(std::min<i64>(object.end - start + 1, 0xFFFF));
  r.LineState = savedState;
  r.Describe("Ptr Cmnd");
}

void Wp4TableOfAuthorities(Wp4Reader& r, WpObject& object) {
  ByteView entry = r.Input.From(r.ObjectPosition + u64{2});
  char shortForm[ShortFormLimit + 1] = {};
  std::size_t length = 0;
  bool closed = entry.U8() == 0xED;
  // The short form, then the long one, each up to a 0 byte; only the short one is kept.
  for (int form = 0; form < 2 && !closed && !entry.AtEnd(); ++form) {
    while (!entry.AtEnd()) {
      const u8 c = entry.U8();
      if (c == 0) break;
      if (c == 0xED) {
        closed = true;
        break;
      }
      if (c == 0xE1) {
        entry.Skip(std::min<u64>(2, entry.Remaining()));
      } else if (form == 0 && length < ShortFormLimit) {
        shortForm[length++] = static_cast<char>(c);
      }
    }
  }
  if (!closed) entry.U8();
  object.end = std::min(static_cast<i64>(entry.Origin() + entry.Position()), r.InputEnd());
  r.Describe("!ToA:%s", shortForm);
}

void Wp4DefinitionMark(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  DefinitionMark(r, r.Input.From(static_cast<u64>(start)).Sub(0, 1), FormatWp4);
  object.end = BehindNextCopy(r, start + 6, 0xE9);
}

void Wp1Note(Wp4Reader& r, WpObject& object) {
  const i64 start = static_cast<i64>(r.ObjectPosition) + 1;
  ByteView head = r.Input.From(static_cast<u64>(start));
  const u32 length = head.BE32();
  const u8 flags = head.U8();
  const char* name = flags == 2 ? "Endnote" : "Footnote";
  if (!NestingAllowed(r) || head.Failed()) {
    object.end = BehindNextCopy(r, start, 0xE2);
    r.Describe("!%s", name);
    return;
  }
  const NoteKind noteKind = Wp4NoteKind((flags & 2) != 0);
  const i64 textStart = start + 5;
  // The numbering part runs to 0x8D; a note that closes inside it has no text.
  const i64 closing = NextCopyOf(r, textStart, 0xE2);
  const i64 numbering = NextCopyOf(r, textStart, closing, 0x8D);
  i64 stop = closing;
  if (numbering < closing) {
    // The group repeats its length before its closing code; that copy is no text.
    i64 textEnd = r.InputEnd();
    ByteView copy = r.Input.Sub(static_cast<u64>(std::max<i64>(closing - 4, 0)), 4);
    if (closing - 4 > numbering && copy.BE32() == length && !copy.Failed()) textEnd = closing - 4;
    stop = WriteNote(r, noteKind, numbering + 1, textEnd, 0xE2);
    if (stop == textEnd) stop = closing;
  } else {
    WriteNote(r, noteKind, closing, closing, 0xE2);
  }
  object.end = Behind(r, stop);
  object.logLength = static_cast<u16>(std::min<i64>(object.end - start + 1, 0xFFFF));
  r.Describe("%s", name);
}
