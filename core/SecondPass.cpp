#include "core/SecondPass.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/ExitProgram.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/Preamble.h"
#include "core/RunState.h"
#include "core/SecondPassText.h"
#include "core/Settings.h"
#include "utils/CharClass.h"
#include "utils/ByteRuns.h"
#include "utils/Streams.h"
#include "utils/TextScan.h"
#include "core/LengthUnits.h"

SecondPassState::SecondPassState(FILE* textStream, FILE* table, FILE* output, FILE* logStream, FILE* messages)
    : text(textStream), log(logStream), records{table, output, messages} {}

namespace {

constexpr std::size_t ShortPiece = 8;

// Text that goes to the output as it stands, the tracker having followed it, straight into the
// stream's buffer (the program has one thread). Most pieces are a line end or a line break, put a
// byte at a time.
void Emit(SecondPassState& state, std::string_view text) {
  FILE* output = state.Output();
  if (text.size() <= ShortPiece) {
    for (const char c : text)
      if (putc_unlocked(c, output) == EOF) ExitProgram(ExitDeviceFull);
    return;
  }
  if (!PutInto(output, text)) ExitProgram(ExitDeviceFull);
}

}  // namespace

void WriteOutput(SecondPassState& state, std::string_view text) { Emit(state, state.paragraph.Follow(text, state.followed)); }

void WriteOutput(SecondPassState& state, const char* text) {
  WriteOutput(state, std::string_view(text != nullptr ? text : ""));
}

void WriteFormatted(SecondPassState& state, const char* format, ...) {
  char text[256];
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    ExitProgram(ExitDeviceFull);
  }
  // A long text (a folder's name) is formatted again where it fits.
  std::string longer;
  if (static_cast<std::size_t>(length) >= sizeof text) {
    longer.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
  }
  va_end(again);
  WriteOutput(state, longer.empty() ? text : longer.c_str());
}

namespace {

// Envelopes that wrap their lines in a LaTeX environment.
bool IsEnvironmentEnvelope(char envelope) { return envelope != '\0' && std::strchr("BbCIiLQRTq", envelope) != nullptr; }
bool IsIndentEnvelope(char envelope) { return envelope == 'I' || envelope == 'i'; }
// A row of a table: 'B' one that stays a block, 'b' one that breaks over pages.
bool IsTableEnvelope(char envelope) { return envelope == 'B' || envelope == 'b'; }

const char* EnvironmentName(char envelope) {
  switch (envelope) {
    case 'B': return "tabular";
    case 'b': return "longtable";
    case 'C': return "center";
    case 'I':
    case 'i': return "indenting";
    case 'L': return "flushleft";
    case 'Q': return "displaymath";
    case 'R': return "flushright";
    case 'T': return "tabbing";
    case 'q': return "eqnarray";
    default: return nullptr;
  }
}

__attribute__((format(printf, 2, 3))) void Complain(SecondPassState& state, const char* format, ...) {
  if (state.Messages() == nullptr) return;
  state.progress.ProgressEnd();
  va_list args;
  va_start(args, format);
  PutMessageV(state.Messages(), format, args);
  va_end(args);
}

// A line's text as a view, its length known.
std::string_view TextOf(const DynString& text) { return {text.Text(), static_cast<std::size_t>(text.Length())}; }

bool StartsWith(const char* text, const char* prefix) { return SafeStrNCmp(text, prefix, SafeStrLen(prefix)) == 0; }

bool SameCodes(const AttributeStack& a, const AttributeStack& b) {
  return a.count == b.count && std::equal(a.codes, a.codes + std::clamp(a.count, 0, AttributeStackSize), b.codes);
}

bool HasPending(const AttributeStack& stack) { return stack.count > stack.opened; }

// A '^' line closes a nested text: the environment around it goes on without a new begin.
bool EnvironmentStarts(SecondPassState& state) {
  char cur = state.Cur().Envelope;
  char prev = state.Prev().Envelope;
  return cur != prev && IsEnvironmentEnvelope(cur) && prev != '^';
}

// Header, footer and note lines ('!') neither open nor close environments around them.
bool EnvironmentEnds(SecondPassState& state) {
  char cur = state.Cur().Envelope;
  char next = state.Next().Envelope;
  return next != cur && (IsEnvironmentEnvelope(cur) || IsEnvironmentEnvelope(next)) && next != '!' && cur != '^';
}

// Writes an environment's begin or end on a line of its own.
void WriteEnvironmentLine(SecondPassState& state, std::string_view command, std::string_view name) {
  char line[48];
  const std::size_t length = command.size() + name.size() + 2;
  if (length > sizeof line) return;
  std::memcpy(line, command.data(), command.size());
  std::memcpy(line + command.size(), name.data(), name.size());
  std::memcpy(line + command.size() + name.size(), "}\n", 2);
  WriteOutput(state, std::string_view(line, length));
}

// Ends the innermost environment of the current level, the one begun, whatever envelope the line
// that ends it has.
void EndEnvironment(SecondPassState& state) {
  OpenEnvironments& open = state.environments;
  if (!open.OpenHere()) return;
  if (const char* name = EnvironmentName(open.Innermost())) WriteEnvironmentLine(state, "\\end{", name);
  open.envelopes.pop_back();
}

void WriteTabbingStops(SecondPassState& state) {
  const std::span<const u16> stops(state.TabStops,
                                   static_cast<std::size_t>(std::clamp(state.TabCount, 0, TabStopCapacity)));
  if (!std::ranges::equal(stops, state.TabbingStopsFor) || state.TabbingStops.empty()) {
    std::string& line = state.TabbingStops;
    line.clear();
    double previous = 0;
    char width[48];
    for (std::size_t i = 0; i < stops.size(); ++i) {
      double position = WpUnitsToCmByInch(stops[i]);
      std::snprintf(width, sizeof width, "\\hspace{%3.2fcm}\\=", position - previous);
      line += width;
      previous = position;
      if (i % 4 == 3) line += "%\n";
    }
    line += "\\kill\n";
    state.TabbingStopsFor.assign(stops.begin(), stops.end());
    state.TabbingStopsFollowed = false;
  }
  const std::string& line = state.TabbingStops;
  if (state.TabbingStopsFollowed && state.paragraph.Now() == state.TabbingStopsFrom) {
    Emit(state, line);
    state.paragraph.MoveTo(state.TabbingStopsTo);
    return;
  }
  state.TabbingStopsFrom = state.paragraph.Now();
  WriteOutput(state, line.c_str());
  state.TabbingStopsTo = state.paragraph.Now();
  state.TabbingStopsFollowed = true;
}

// Closes into the output the attributes that are open at the start of CUR, before an environment
// or a column change comes between them and the text; they reopen in front of the text.
void CloseBeforeSwitch(SecondPassState& state) {
  AttributeStack& attributes = state.Cur().Attributes;
  if (attributes.opened <= 0) return;
  DynString closing;
  AttrCloseToStr(attributes, closing, 0);
  WriteOutput(state, closing.Text());
}

// Closes the attributes open at the start of NEXT before the line break that ends CUR (an italic
// correction among their closings goes only where a paragraph has set something).
void CloseNextAttributes(SecondPassState& state) {
  AttributeStack& attributes = state.Next().Attributes;
  if (attributes.opened <= 0) return;
  DynString closing;
  AttrCloseToStr(attributes, closing, 0);
  WriteOutput(state, closing.Text());
}

void SwitchColumns(SecondPassState& state) {
  int columns = state.Cur().Columns;
  if (ThisRun().ColumnsFlag < 3) {
    if (columns < 0 || columns > 2) Complain(state, _("\nError: Bad number of columns: %d!"), columns);
    if (columns < 2) WriteOutput(state, "\\onecolumn\n");
    else if (columns == 2) WriteOutput(state, "\\twocolumn\n");
    return;
  }
  if (state.Prev().Columns > 1) WriteOutput(state, "\\end{multicols}\n");
  if (columns > 1) {
    WriteFormatted(state, "\\begin{multicols}{%d}\n", columns);
    state.ColumnBreaks = 1;
  }
}

// Begins CUR's environment; true when CUR is an empty first line of an indented block, which is
// dropped so that the block begins with its text.
bool BeginEnvironment(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  PassTwoLine& prev = state.Prev();
  CloseBeforeSwitch(state);
  // Two environments of one level never nest: the one still open ends first.
  EndEnvironment(state);
  // An indented block that begins with no text is left out, unless a nested text (a list) begins it
  // and stands in it.
  const bool emptyIndent = IsIndentEnvelope(cur.Envelope) && cur.Text.IsEmpty() && state.Next().Envelope != '!';
  if (IsEnvironmentEnvelope(cur.Envelope) && !emptyIndent) state.environments.envelopes += cur.Envelope;
  switch (cur.Envelope) {
    case 'I':
    case 'i':
      if (emptyIndent) return true;
      if (cur.IndentNesting < 2 || !IsIndentEnvelope(prev.Envelope))
        WriteOutput(state, prev.Text.IsEmpty() ? "\\zerotestlastline\n" : "\\testlastline\n\n");
      WriteFormatted(state, "\\begin{indenting}{%3.2fcm}\n", WpUnitsToCmByInch(cur.Indent));
      break;
    case 'T':
      WriteOutput(state, "\\begin{tabbing}\n");
      WriteTabbingStops(state);
      break;
    case 'B':
      // A table is a paragraph of its own, not the end of the paragraph before it, and one without
      // an indent, which would push a table as wide as the line past the margin (a longtable sees
      // to both itself).
      WriteOutput(state, "\n\\noindent\\begin{tabular}\n");
      break;
    default:
      if (const char* name = EnvironmentName(cur.Envelope)) WriteEnvironmentLine(state, "\\begin{", name);
      break;
  }
  return false;
}

// A '^' line closes a nested text: the environments it began and left open end before the line's
// text (a header's closing brace), and the level around it is current again.
void LeaveNestedLevel(SecondPassState& state) {
  OpenEnvironments& open = state.environments;
  if (open.levels.empty()) return;
  if (open.OpenHere()) CloseBeforeSwitch(state);
  while (open.OpenHere()) EndEnvironment(state);
  open.levels.pop_back();
}

// Ends and begins what changes between PREV and CUR; true when CUR is to be dropped.
bool SwitchEnvironment(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  PassTwoLine& prev = state.Prev();
  OpenEnvironments& open = state.environments;
  if (cur.Envelope == '^') LeaveNestedLevel(state);
  bool drop = false;
  if (prev.Columns != cur.Columns) {
    CloseBeforeSwitch(state);
    EndEnvironment(state);
    SwitchColumns(state);
    drop = BeginEnvironment(state);
  } else if (prev.Envelope == '^' && cur.Envelope != '!' && cur.Envelope != '^' &&
             !(open.OpenHere() && open.Innermost() == cur.Envelope)) {
    // After a nested text the environment it stood in goes on only for a line in the same one.
    if (open.OpenHere()) {
      CloseBeforeSwitch(state);
      EndEnvironment(state);
    }
    if (IsEnvironmentEnvelope(cur.Envelope)) drop = BeginEnvironment(state);
  } else if (EnvironmentStarts(state)) {
    drop = BeginEnvironment(state);
  } else if (cur.TabsSet && cur.Envelope == 'T') {
    WriteTabbingStops(state);
  }
  // A nested text begins: what it begins is a level of its own.
  if (cur.Envelope == '!') open.levels.push_back(open.envelopes.size());
  return drop;
}

void ResetRecord(PassTwoLine& line) {
  line.Envelope = ' ';
  line.CommentEnd = 0;
  line.TabsSet = 0;
  AttrStackInit(line.Attributes);
}

// Reads the next line of the text in memory as ReadLine does, into the line's own buffer, which a
// line no longer than it takes as it is: most lines hold no carriage return nor NUL to drop, and
// are found with one look at each 16 bytes. False when the text ended before a line feed.
bool ReadMappedLine(ByteView& bytes, DynString& line) {
  const std::span<const u8> rest = bytes.Rest().Bytes();
  const auto* text = reinterpret_cast<const char*>(rest.data());
  const std::size_t size = rest.size();
  std::size_t end = 0;
  for (; size - end >= 16; end += 16)
    if (const u32 stops = StopBits<'\n', '\r', '\0'>(text + end); stops != 0) {
      end += static_cast<std::size_t>(std::countr_zero(stops));
      break;
    }
  while (end < size && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
  // A line with bytes to drop, a last one without its line feed (which may end in an end-of-file
  // mark) and a very long one are read by ReadLine itself.
  constexpr std::size_t LongLine = std::size_t{1} << 20;
  if (end == size || text[end] != '\n' || end > LongLine) return ReadLine(bytes, line);
  line = "";
  if (end > 0) line.Append(text, static_cast<int>(end));
  bytes.Skip(end + 1);
  return true;
}

// Reads the next text line and its record into a free slot. The column count carries over from
// the line before unless the record changes it.
void FillLine(SecondPassState& state, PassTwoLine& line, u8 columns) {
  if (state.textMapped) {
    state.textEnded = !ReadMappedLine(state.textLines, line.Text);
    // The lines behind the ring are never read again: their memory goes back to the system.
    state.textBytes.Forget(state.textLines.Position());
  } else {
    ReadLine(state.text, line.Text);
  }
  // Only blanks, braces and commands print nothing: most lines begin with a letter.
  const char first = line.Text.Text()[0];
  const bool mayBeEmpty = first == '\0' || first == ' ' || first == '\t' || first == '{' || first == '}' || first == '\\';
  line.NoText = static_cast<i8>(mayBeEmpty ? IsEmptyLatexLine(TextOf(line.Text)) : 0);
  line.Columns = columns;
  line.ParBreakDone = 0;
  if (state.records.table != nullptr) ReadLineRecord(state.records, line);
  else ResetRecord(line);
}

bool TextLeft(const SecondPassState& state) {
  if (state.textMapped) return !state.textEnded;
  return state.text != nullptr && !std::feof(state.text) && !std::ferror(state.text);
}

bool RingHasText(SecondPassState& state) {
  return !state.Cur().Text.IsEmpty() || !state.Next().Text.IsEmpty() || !state.Next2().Text.IsEmpty();
}

// The end of a step: CUR becomes PREV, and a new line comes in as NEXT2.
void TurnRing(SecondPassState& state) {
  PassTwoLine& prev = state.Prev();
  prev.Text = "";
  prev.ParBreakDone = 0;
  i16 freed = state.ring[0];
  std::copy(state.ring + 1, state.ring + 4, state.ring);
  state.ring[3] = freed;
  FillLine(state, state.Next2(), state.Next().Columns);
  ++state.lineCounter;
}

// Drops CUR: the ring turns past it, PREV staying the line written last.
void DropCurrentLine(SecondPassState& state) {
  PassTwoLine& dropped = state.Cur();
  PassTwoLine& next = state.Next();
  // What the dropped line did to the output holds for the line after it: the attributes it closed
  // are closed for NEXT too, and its column switch has been written.
  int same = 0;
  while (same < std::min(dropped.Attributes.count, next.Attributes.count) &&
         dropped.Attributes.codes[same] == next.Attributes.codes[same])
    ++same;
  AttrSetOpened(next.Attributes, std::min(next.Attributes.opened, std::min(dropped.Attributes.opened, same)));
  state.Prev().Columns = dropped.Columns;
  if (next.Spacing == 0) next.Spacing = dropped.Spacing;

  i16 freed = state.ring[1];
  state.ring[1] = state.ring[2];
  state.ring[2] = state.ring[3];
  state.ring[3] = freed;
  FillLine(state, state.Next2(), state.Next().Columns);
  // Two indented blocks in a row must differ in their envelope, or the second would not begin.
  PassTwoLine& prev = state.Prev();
  char cur = state.Cur().Envelope;
  if (cur == 'i' && prev.Envelope == 'i') prev.Envelope = 'I';
  else if (cur == 'I' && prev.Envelope == 'I') prev.Envelope = 'i';
  ++state.lineCounter;
}

void CopyTabStops(SecondPassState& state) {
  const PassTwoLine& cur = state.Cur();
  state.TabCount = std::clamp(cur.TabCount, 0, TabStopCapacity);
  std::copy(cur.TabStops, cur.TabStops + state.TabCount, state.TabStops);
}

void ConvertTabs(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  bool cutTrailing = cur.LineEnd != 's' && cur.LineEnd != 'p';
  if (ConvertTabMacros(cur.Text, cur.Envelope == 'T', cutTrailing, state.TabStops, state.TabCount) &&
      Setting().Verbosity > 0)
    Complain(state, "%s", _("\nWarning: Incorrect line with TABs at the end - fixed."));
}

// The braces that a line opens and does not close (negative: closes more than it opens).
int BraceBalance(const DynString& text) {
  int depth = 0;
  for (int i = 0; i < text.Length(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '{') ++depth;
    else if (text[i] == '}') --depth;
  }
  return depth;
}

// True when a title's text was tidied, which may have changed the line.
bool CleanHeadings(SecondPassState& state, const LineCommands& found) {
  static const char* const headings[] = {"\\part{",          "\\chapter{",   "\\section{",     "\\subsection{",
                                         "\\subsubsection{", "\\paragraph{", "\\subparagraph{"};
  PassTwoLine& cur = state.Cur();
  // A title that runs over several lines is one paragraph: none of its lines, nor the one that
  // closes it, ends with a line break.
  bool insideTitle = state.HeadingDepth > 0;
  if (insideTitle) {
    cur.ParBreakDone = 1;
    if (cur.Envelope == 'T') cur.Envelope = ' ';
  }
  bool titled = false;
  for (const char* heading : found.Holds(CommandTitle) ? std::span(headings) : std::span<const char* const>()) {
    int at = FindCommand(cur.Text, heading);
    if (at < 0) continue;
    // A title is a paragraph of its own: no tabbing around it, no break after it.
    if (cur.Envelope == 'T') cur.Envelope = ' ';
    cur.ParBreakDone = 1;
    titled = true;
    CleanHeading(cur.Text, at + SafeStrLen(heading));
  }
  if (insideTitle || titled) state.HeadingDepth = std::max(0, state.HeadingDepth + BraceBalance(cur.Text));
  return titled;
}

// A paragraph does not begin with an italic correction, nor with one after labels, font switches and
// the like, which begin no paragraph: it would stand in vertical mode, where LaTeX refuses it.
// True when one was dropped.
bool DropQuietCorrection(DynString& text) {
  // Only blanks, braces and commands come before a quiet correction: most lines begin with a letter.
  const char first = text.Text()[0];
  if (first != ' ' && first != '\t' && first != '{' && first != '}' && first != '\\') return false;
  const int at = QuietItalicCorrection(TextOf(text));
  if (at < 0) return false;
  DynString kept(text.Text(), at);
  // After a switch's name a blank keeps it apart from the letter that follows.
  if (at > 0 && IsAlpha(static_cast<unsigned char>(text[at - 1]))) kept += " ";
  kept += text.Text() + at + 2;
  text = std::move(kept);
  return true;
}

// True when CUR's text changed.
bool DropItalicCorrection(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  PassTwoLine& next = state.Next();
  const bool changed = state.Prev().Text.IsEmpty() && DropQuietCorrection(cur.Text);
  if (cur.Text.IsEmpty() || cur.LineEnd == 'h' || cur.LineEnd == 'p') DropQuietCorrection(next.Text);
  return changed;
}

// Pass 1 writes the closing texts of attributes that end just after a line break at the start of
// the next line; they go back to the end of CUR, so that the groups end before the break.
void HoistClosings(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  PassTwoLine& next = state.Next();
  AttributeStack& attributes = next.Attributes;
  const char* text = next.Text.Text();
  int cut = 0;
  // A script switch closes with nothing ("\cyr "): the text cannot show that it ended. It is taken
  // as closed only with a group below it that the text closes; otherwise it stays open, and what
  // ends in front of NEXT (an environment) opens it again.
  int silent = 0;
  while (attributes.opened != 0) {
    DynString closing;
    bool taken = false;
    if (attributes.count != 0 && attributes.opened >= attributes.count) {
      AttributeStack top = attributes;
      AttrCloseToStr(top, closing, attributes.opened - 1);
      if (!StartsWith(text + cut, closing.Text())) {
        if (!StartsWith(closing.Text(), "\\/") || !StartsWith(text + cut, closing.Text() + 2)) break;
        closing = closing.Text() + 2;
      }
      AttrSetOpened(attributes, attributes.opened - 1);
      taken = true;
    }
    if (attributes.count != 0) --attributes.count;
    if (taken && closing.IsEmpty()) {
      ++silent;
      continue;
    }
    silent = 0;
    if (!taken) {
      if (text[cut] != '}') break;
      closing = "}";
    }
    cut += closing.Length();
    bool breakAfter = cur.Text.IsEmpty() && !state.Prev().Text.IsEmpty();
    cur.Text += closing;
    if (breakAfter) cur.Text += "\n";
  }
  attributes.opened += silent;
  attributes.count += silent;
  if (cut > 0) next.Text = next.Text.Text() + cut;
}

// A "[" or "*" at the start of NEXT would be read as an optional argument or the star form of the
// line break that ends CUR (blanks before them do not stop LaTeX from looking): "* item" would lose
// its star.
void ProtectNextBracket(SecondPassState& state) {
  PassTwoLine& next = state.Next();
  const char* text = next.Text.Text();
  while (*text == ' ') ++text;
  if (*text == '[' || *text == '*') next.Text = "{}" + next.Text;
}

// Whether nothing printable follows the line's last item label ("\item", "\item[]").
bool EndsAtItemLabel(const char* text) {
  const char* label = nullptr;
  for (const char* at = std::strstr(text, "\\item"); at != nullptr; at = std::strstr(at + 5, "\\item")) label = at;
  if (label == nullptr || IsAlpha(static_cast<unsigned char>(label[5]))) return false;
  label += 5;
  if (StartsWith(label, "[]")) label += 2;
  return IsEmptyLatexLine(label) != 0;
}

// Whether one of the first n codes of the stack is a command's argument, which a paragraph's end
// may not stand in.
bool HoldsArgument(const AttributeStack& attributes, int n) {
  for (int i = 0; i < std::min(n, attributes.count); ++i)
    if (AttrTakesArgument(attributes.codes[i])) return true;
  return false;
}

// Whether the attributes written hold open what a paragraph's end may not stand in: math, or a
// command's argument.
bool HoldsParagraphBound(const AttributeStack& attributes) {
  return (attributes.mathStart != 0 && attributes.opened >= attributes.mathStart) ||
         HoldsArgument(attributes, attributes.opened);
}

void EndHardReturnLine(SecondPassState& state) {
  PassTwoLine& prev = state.Prev();
  PassTwoLine& cur = state.Cur();
  PassTwoLine& next = state.Next();
  if (IsIndentEnvelope(cur.Envelope)) {
    CloseNextAttributes(state);
    WriteOutput(state, "\n");
    EndEnvironment(state);
    cur.Envelope = ' ';
    return;
  }
  // The argument of an underline, a colour or hidden text cannot hold a paragraph's end.
  if (HoldsArgument(next.Attributes, next.Attributes.count) && next.Attributes.opened > 0 &&
      !HasPending(cur.Attributes))
    CloseNextAttributes(state);
  if (EnvironmentEnds(state)) {
    // The groups close before the paragraph ends: an italic correction cannot stand in vertical mode.
    CloseNextAttributes(state);
    WriteOutput(state, state.environments.OpenHere() ? "\n" : "\\nwln\n");
    EndEnvironment(state);
  } else if (next.Envelope == '^') {
    WriteOutput(state, "\n");
  } else if (cur.Text.IsEmpty() && prev.Text.IsEmpty()) {
    // Empty lines before any text add no space above the first line of the document.
    if (state.TextWritten) WriteOutput(state, "\\bigskip\n");
  } else if (next.NoText > 0) {
    next.ParBreakDone = 1;
    WriteOutput(state, "\n");
  } else if (cur.ParBreakDone) {
    WriteOutput(state, "\n");
  } else if (cur.NoText > 0 || IsEmptyLatexLine(TextOf(cur.Text))) {
    // A line that holds nothing to print (its text cut by the rewrites, or only the openings of its
    // attributes) has no line to end: "\\" there could stand at a paragraph's start.
    if (!prev.Text.IsEmpty()) WriteOutput(state, "\n");
    WriteOutput(state, " \\bigskip");
    ProtectNextBracket(state);
    WriteOutput(state, "\n");
  } else {
    // An item's label alone begins no line for the break to end: an empty box is its line.
    if (EndsAtItemLabel(cur.Text.Text())) WriteOutput(state, "\\mbox{}");
    // After an environment of paragraphs of its own, the next line begins a paragraph anyway.
    if (!state.paragraph.AfterParagraphEnvironment()) {
      WriteOutput(state, "\\\\");
      ProtectNextBracket(state);
    }
    WriteOutput(state, "\n");
  }
}

void EndPageLine(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  CloseNextAttributes(state);
  WriteOutput(state, "\n");
  EndEnvironment(state);
  int columns = cur.Columns;
  // multicol leaves out the columns' text where a column break follows a footnote inside its
  // paragraph, or stands last in the columns: the break follows the paragraph's end, and where the
  // columns end with this line it is a page's.
  if (columns > 1 && ThisRun().ColumnsFlag > 2 && state.ColumnBreaks < columns && state.Next().Columns == columns) {
    WriteOutput(state, "\n\\columnbreak\n");
    ++state.ColumnBreaks;
  } else {
    WriteOutput(state, "\\newpage\n");
    state.ColumnBreaks = 1;
  }
  cur.Envelope = ' ';
}

void EndLine(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  switch (cur.LineEnd) {
    case 'h': EndHardReturnLine(state); break;
    case 'P': EndPageLine(state); break;
    default:
      if (EnvironmentEnds(state)) {
        CloseNextAttributes(state);
        WriteOutput(state, "\n");
        EndEnvironment(state);
      } else if (cur.Text.IsEmpty() && HoldsParagraphBound(state.Next().Attributes)) {
        // The line before ended its output line: an empty one would end the paragraph inside math
        // or inside a command's argument.
        WriteOutput(state, "%\n");
      } else {
        WriteOutput(state, "\n");
      }
      break;
  }
}

// Everything that makes CUR ready to be written; gives the commands the line holds when they are
// still those of its text, so that the writing need not look for them again.
std::optional<LineCommands> RewriteLine(SecondPassState& state) {
  PassTwoLine& prev = state.Prev();
  PassTwoLine& cur = state.Cur();
  PassTwoLine& next = state.Next();
  PassTwoLine& next2 = state.Next2();
  LineCommands found(cur.Text);
  // A rewrite that may have changed the line has the commands found again, for the rewrites after it.
  auto rewritten = [&](bool changed) {
    if (changed) found = LineCommands(cur.Text);
  };
  if (ThisRun().PackageFlags[PackageTipa] > PackageState::Used && found.Holds(CommandNegativeSpace)) {
    ProtectNegativeSpaces(cur.Text);
    rewritten(true);
  }
  if (state.LanguageCount <= 1 && found.Holds(CommandSelectLanguage)) {
    CutSelectLanguages(cur.Text);
    rewritten(true);
  }
  if (next.LineEnd == 'p' || next.LineEnd == 'h') TrimLineEnd(next.Text);
  // An empty centred or flush-left line after plain text would open an environment for nothing.
  if ((cur.Envelope == ' ' || cur.Envelope == 'Q' || IsTableEnvelope(cur.Envelope)) && next.NoText > 0 &&
      next2.Envelope != '!' && (next.Envelope == 'C' || next.Envelope == 'L'))
    next.Envelope = ' ';
  // So would a line that holds nothing but a title.
  if (cur.Envelope != next.Envelope && (next.Envelope == 'L' || next.Envelope == 'T') && next2.Envelope != '!' &&
      cur.Envelope != '^' && IsHeadingOnlyLine(next.Text.Text()))
    next.Envelope = ' ';
  if (found.Holds(CommandTab)) {
    ConvertTabs(state);
    rewritten(true);
  }
  if (cur.Envelope == 'T' && found.Holds(CommandTabbingMark)) {
    MarkTabbingAccents(cur.Text);
    rewritten(true);
  }
  if (Setting().FixSpaces && cur.Envelope != 'Q' && cur.Envelope != 'q') rewritten(TieSpaceRuns(cur.Text));
  // A table's first line is its column format, which TeX does not set: a break there would stop it.
  const bool tableStarts = IsTableEnvelope(cur.Envelope) && EnvironmentStarts(state);
  if (cur.Envelope != 'Q' && cur.Envelope != 'q' && !(tableStarts && IsColumnFormat(cur.Text))) {
    rewritten(AllowAddressBreaks(cur.Text));
    rewritten(AllowTokenBreaks(cur.Text, IsTableEnvelope(cur.Envelope)));
    rewritten(AllowWideRunBreaks(cur.Text));
    rewritten(AllowSignRunBreaks(cur.Text));
  }
  // A longtable's placement is the optional argument that the protection would hide.
  if (!(tableStarts && cur.Envelope == 'b')) rewritten(ProtectBracket(cur.Text));
  // The rewrites below do not look the commands up again: they only tell whether they changed the line.
  bool stale = false;
  if (Setting().OptimizeSections) stale = CleanHeadings(state, found);
  // A raised box at the start of a paragraph needs a line to stand on.
  if (prev.Text.IsEmpty() && cur.Text.Length() > 5 && StartsWith(cur.Text.Text(), "\\raise")) {
    cur.Text = "\\strut" + cur.Text;
    stale = true;
  }
  stale = DropItalicCorrection(state) || stale;
  const int unhoisted = cur.Text.Length();
  HoistClosings(state);
  stale = stale || cur.Text.Length() != unhoisted;
  stale = DropItalicCorrection(state) || stale;
  // A label before an indent ("7.1", a bullet) stands at the margin, as in the document: with the
  // paragraph's own indentation it would not fit beside the block, which would begin below it.
  if (prev.Text.IsEmpty() && cur.LineEnd == 's' && cur.NoText <= 0 && cur.Envelope == ' ' &&
      IsIndentEnvelope(next.Envelope)) {
    cur.Text = "\\noindent " + cur.Text;
    stale = true;
  }
  if (stale) return std::nullopt;
  return found;
}

// Writes CUR's text; false when the line is a structural placeholder that is not written at all.
// known: the commands the text holds, when they have been found since it last changed.
bool WriteLineText(SecondPassState& state, std::optional<LineCommands> known) {
  PassTwoLine& cur = state.Cur();
  if (cur.CommentEnd && (cur.Text.IsEmpty() || SafeStrCmp(cur.Text.Text(), "%") == 0)) {
    if (EnvironmentEnds(state)) {
      // As at every boundary, no group may stay open across the end of the environment.
      CloseNextAttributes(state);
      EndEnvironment(state);
    }
    return false;
  }
  if (HasPending(cur.Attributes)) {
    DynString opening;
    AttrEmitOpensStr(cur.Attributes, opening);
    cur.Text = opening + cur.Text;
    known.reset();
  }
  LineCommands found = known ? *known : LineCommands(cur.Text);
  // A tabular column format such as "@{\hspace{...}}" holds groups that must stay.
  if (found.Holds(CommandSwitchGroup) && SafeStrStr(cur.Text.Text(), "@{\\") == nullptr &&
      RemoveEmptyGroups(cur.Text))
    found = LineCommands(cur.Text);
  for (bool changed = true; changed;) {
    changed = false;
    for (auto [command, rewrite] : {std::pair{CommandSelectLanguage, &MergeSelectLanguage},
                                    std::pair{CommandEndLineNumbers, &RemoveEmptyLineNumbers}}) {
      if (!found.Holds(command) || !rewrite(cur.Text)) continue;
      changed = true;
      found = LineCommands(cur.Text);
    }
  }
  if (IsTableEnvelope(cur.Envelope) && found.Holds(CommandCellBreak)) DropCellEndBreaks(cur.Text);
  if (cur.Envelope != 'Q' && cur.Envelope != 'q') BreakLongLine(cur.Text);
  if (!cur.Text.IsEmpty()) {
    WriteOutput(state, cur.Text.Text());
    state.TextWritten = true;
  }
  return true;
}

// Whether the text holds "\\end{linenumbers}" anywhere. The pattern is long and most lines lack it:
// a search that skips by its length looks at a few bytes of a line only.
bool HoldsEndLineNumbers(std::string_view text) {
  static constexpr std::string_view pattern = "\\end{linenumbers}";
  static const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  return std::search(text.begin(), text.end(), searcher) != text.end();
}

void ProcessLine(SecondPassState& state) {
  PassTwoLine& cur = state.Cur();
  PassTwoLine& next = state.Next();
  if (cur.TabsSet) CopyTabStops(state);
  state.progress.ProgressUpdate(state.lineCounter);
  std::optional<LineCommands> found = RewriteLine(state);
  if (SwitchEnvironment(state)) {
    DropCurrentLine(state);
    return;
  }
  if (HasPending(cur.Attributes) && cur.Text.IsEmpty()) {
    // An empty line reopens nothing: its attributes wait for the next text.
    if (SameCodes(next.Attributes, cur.Attributes)) AttrSetOpened(next.Attributes, cur.Attributes.opened);
    else AttrEmitOpensStr(cur.Attributes, cur.Text);
    found.reset();
  }
  // A spacing of n lines is n times the font's own: LaTeX's line for the size is one line.
  if (cur.Spacing != 0) WriteFormatted(state, "\\LineSpacing{%.2f}", cur.Spacing / 128.0);
  if ((!cur.Text.IsEmpty() || next.Envelope == '!') && !WriteLineText(state, found)) {
    TurnRing(state);
    return;
  }
  if (cur.Envelope == 'T' && next.Envelope == ' ' && SafeStrStr(next.Text.Text(), "\\TAB ") != nullptr)
    next.Envelope = 'T';
  if (cur.Text.Length() > 16 && HoldsEndLineNumbers(TextOf(cur.Text))) cur.ParBreakDone = 1;
  EndLine(state);
  TurnRing(state);
}

void FinishDocument(SecondPassState& state) {
  PassTwoLine& prev = state.Prev();
  // Whatever is still open ends with the document, the nested texts' first.
  OpenEnvironments& open = state.environments;
  while (!open.envelopes.empty()) {
    if (!open.OpenHere()) open.levels.pop_back();
    else EndEnvironment(state);
  }
  if (ThisRun().ColumnsFlag > 2 && prev.Columns > 1) WriteOutput(state, "\\end{multicols}\n");
  WriteDocumentEnd(state);
  if (Setting().Verbosity > 0) state.progress.ProgressSet(100);
}

}  // namespace

void SecondPass(SecondPassState& state) {
  if (state.Output() == nullptr) return;
  // Lines are read from memory: the text file is complete, and splitting it there costs far less
  // than reading it a character at a time.
  if (state.text != nullptr && std::fflush(state.text) == 0 && state.textBytes.Take(state.text)) {
    state.textLines = state.textBytes.View();
    state.textLines.Seek(static_cast<u64>(std::max(0L, std::ftell(state.text))));
    state.textMapped = true;
  }
  state.progress.ProgressStart(0, ThisRun().FirstPassLineCount, _("Second pass:"));
  WritePreamble(state);
  for (int i = 1; i < 4; ++i) FillLine(state, state.lines[state.ring[i]], state.lines[state.ring[i - 1]].Columns);
  while (TextLeft(state) || RingHasText(state)) ProcessLine(state);
  FinishDocument(state);
}

void SecondPass(FILE* text, FILE* table, FILE* output, FILE* log, FILE* messages) {
  if (output == nullptr) return;
  SecondPassState state(text, table, output, log, messages);
  SecondPass(state);
}
