#include "core/AttributeStack.h"

#include <algorithm>
#include <string_view>

#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/Streams.h"

namespace {
constexpr AttributeEntry Text(const char* on, const char* off) { return {on, off, nullptr, nullptr}; }

// The underlining attributes. ulem's commands break across lines; without the package LaTeX's own
// \underline (which keeps its text on one line) and the style package's \StrikeOut stand in.
struct Underlines {
  AttributeEntry doubleUnderline;
  AttributeEntry strikeout;
  AttributeEntry underline;
};
constexpr Underlines UlemUnderlines{Text("\\uuline{", "}"), Text("\\sout{", "}"), Text("\\uline{", "}")};
constexpr Underlines PlainUnderlines{Text("\\underline{\\underline{", "}}"), Text("\\StrikeOut{", "}"),
                                     Text("\\underline{", "}")};

// The dialects differ only in italic, bold and small caps; the refusal of ulem changes the underlines.
constexpr std::array<AttributeEntry, AttributeCodeCount> MakeTable(AttributeEntry italic, AttributeEntry bold,
                                                                   AttributeEntry smallCaps,
                                                                   const Underlines& underlines) {
  return {{
      Text("{\\LARGE ", "}"),
      Text("{\\Large ", "}"),
      Text("{\\large ", "}"),
      Text("{\\small ", "}"),
      Text("{\\footnotesize ", "}"),
      {"$^{{\\rm ", "}}$", "^{{\\rm ", "}}"},
      {"$_{{\\rm ", "}}$", "_{{\\rm ", "}}"},
      Text("{\\fontshape{ol}\\selectfont ", "}"),
      italic,
      Text("", ""),
      Text("\\textcolor{red}{", "}"),
      underlines.doubleUnderline,
      bold,
      underlines.strikeout,
      underlines.underline,
      smallCaps,
      Text("{\\tt ", "}"),
      Text("\\part{", "}"),
      Text("\\chapter{", "}"),
      Text("\\section{", "}"),
      Text("\\subsection{", "}"),
      Text("\\subsubsection{", "}"),
      Text("\\paragraph{", "}"),
      Text("\\subparagraph{", "}"),
      Text("{", "}"),
      Text("{", "}"),
      Text("\\Hidden{", "}"),
      Text("\\cyr ", ""),
      Text("\\begin{cjhebrew}", "\\end{cjhebrew}"),
      Text("\\begin{linenumbers}", "\\end{linenumbers}"),
      Text("\\mxedc ", ""),
      Text("\\begin{RLtext}", "\\end{RLtext}"),
  }};
}

constexpr AttributeEntry Italic209{"{\\it ", "\\/}", "}", "{\\rm "};
constexpr AttributeEntry Bold209 = Text("{\\bf ", "}");
constexpr AttributeEntry SmallCaps209{"{\\sc ", "}", "\\SmallCapsInMath{", "}"};
constexpr AttributeEntry Italic2e{"{\\itshape ", "\\/}", "}", "{\\rm "};
constexpr AttributeEntry Bold2e{"{\\bfseries ", "}", "\\mathbf{", "}"};
constexpr AttributeEntry SmallCaps2e{"{\\scshape ", "}", "\\SmallCapsInMath{", "}"};

constexpr std::array<AttributeEntry, AttributeCodeCount> AttributeTable209NoUlem =
    MakeTable(Italic209, Bold209, SmallCaps209, PlainUnderlines);
constexpr std::array<AttributeEntry, AttributeCodeCount> AttributeTable2eNoUlem =
    MakeTable(Italic2e, Bold2e, SmallCaps2e, PlainUnderlines);
}  // namespace

const std::array<AttributeEntry, AttributeCodeCount> AttributeTable209 =
    MakeTable(Italic209, Bold209, SmallCaps209, UlemUnderlines);
const std::array<AttributeEntry, AttributeCodeCount> AttributeTable2e =
    MakeTable(Italic2e, Bold2e, SmallCaps2e, UlemUnderlines);

void SelectAttributeTable() {
  // The option that refuses ulem is read before pass 1 and stays for the whole run.
  bool ulem = !PackageRefused(PackageUlem);
  if (IsLatex209(Setting().LatexVersion))
    ThisRun().AttributeTablePtr = (ulem ? AttributeTable209 : AttributeTable209NoUlem).data();
  else
    ThisRun().AttributeTablePtr = (ulem ? AttributeTable2e : AttributeTable2eNoUlem).data();
}

namespace {
// Where opening and closing texts go: a stream or a string.
struct Sink {
  FILE* stream;
  DynString* text;
  void Put(const char* s) const {
    // The texts are a few bytes: straight into the stream's buffer, as the run's text goes.
    if (stream != nullptr)
      PutText(stream, s);
    else
      *text += s;
  }
};

const char* EmitOpens(AttributeStack& stack, const Sink& sink) {
  const char* last = nullptr;
  while (stack.opened < stack.count) {
    const AttributeEntry& entry = ThisRun().AttributeTablePtr[stack.codes[stack.opened++]];
    last = stack.mathStart != 0 && entry.mathOn != nullptr ? entry.mathOn : entry.on;
    sink.Put(last);
    if (stack.mathStart == 0 && entry.on[0] == '$') stack.mathStart = stack.opened;
  }
  return last;
}

void CloseTo(AttributeStack& stack, const Sink& sink, int level) {
  if (level < 0) level = 0;
  while (stack.opened > level) {
    --stack.opened;
    const AttributeEntry& entry = ThisRun().AttributeTablePtr[stack.codes[stack.opened]];
    // Closing the attribute that entered math mode leaves it, so its text form is chosen.
    if (stack.opened < stack.mathStart) stack.mathStart = 0;
    sink.Put(stack.mathStart != 0 && entry.mathOff != nullptr ? entry.mathOff : entry.off);
  }
}

bool HasRoom(const AttributeStack& stack) { return stack.count < AttributeStackSize; }

// The attributes whose LaTeX form resets the font encoding, and so must carry the Cyrillic switch of
// the text they are opened in.
bool CarriesScript(int code) { return code == AttrItalic || code == AttrBold; }

void RemoveAt(AttributeStack& stack, int at) {
  for (int i = at; i + 1 < stack.count; ++i) stack.codes[i] = stack.codes[i + 1];
  --stack.count;
}
}  // namespace

void AttrStackInit(AttributeStack& stack) { stack.mathStart = stack.opened = stack.count = 0; }

void AttrSetOpened(AttributeStack& stack, int opened) {
  stack.opened = std::clamp(opened, 0, stack.count);
  stack.mathStart = 0;
  for (int i = 0; i < stack.opened; ++i)
    if (ThisRun().AttributeTablePtr[stack.codes[i]].on[0] == '$') {
      stack.mathStart = i + 1;
      break;
    }
}

void AttrPush(AttributeStack& stack, int code) {
  if (code < 0 || code >= AttributeCodeCount || !HasRoom(stack) || AttrFind(stack, code) >= 0) return;
  stack.codes[stack.count++] = static_cast<u8>(code);
  switch (code) {
    case AttrItalic:
    case AttrBold:
      // Cyrillic text keeps its script inside an italic or bold group; Latin text gets no Cyrillic
      // switch with them.
      if (AttrFind(stack, AttrCyrillic) >= 0 && HasRoom(stack)) stack.codes[stack.count++] = AttrCyrillic;
      break;
    case AttrDoubleUnderline:
    case AttrStrikeout:
    case AttrUnderline:
      // ulem's commands; with ulem refused the table's forms need no package, and it stays refused.
      UsePackage(PackageUlem);
      break;
    case AttrCyrillic: ThisRun().PackageFlags[PackageCyrillic] = PackageState::Used; break;
    case AttrHebrew: ThisRun().PackageFlags[PackageCjHebrew] = PackageState::Used; break;
    case AttrGeorgian: ThisRun().PackageFlags[PackageMxedruli] = PackageState::Used; break;
    case AttrRightToLeft: ThisRun().PackageFlags[PackageArabTex] = PackageState::Used; break;
    default: break;
  }
}

int AttrFind(const AttributeStack& stack, int code) {
  for (int i = stack.count - 1; i >= 0; --i)
    if (stack.codes[i] == code) return i;
  return -1;
}

bool AttrTakesArgument(int code) {
  if (code < 0 || code >= AttributeCodeCount || (code >= AttrPartTitle && code <= AttrSubparagraphTitle)) return false;
  const std::string_view on = ThisRun().AttributeTablePtr[code].on;
  return on.size() > 1 && on.front() == '\\' && on.back() == '{';
}

const char* AttrEmitOpens(AttributeStack& stack, FILE* stream) { return EmitOpens(stack, {stream, nullptr}); }

void AttrEmitOpensStr(AttributeStack& stack, DynString& out) {
  out.Erase();
  EmitOpens(stack, {nullptr, &out});
}

void AttrCloseTo(AttributeStack& stack, FILE* stream, int level) { CloseTo(stack, {stream, nullptr}, level); }

void AttrCloseToStr(AttributeStack& stack, DynString& out, int level) {
  out.Erase();
  CloseTo(stack, {nullptr, &out}, level);
}

namespace {
void Remove(AttributeStack& stack, int code, const Sink& sink) {
  const int at = AttrFind(stack, code);
  if (at < 0) return;
  CloseTo(stack, sink, at);
  RemoveAt(stack, at);
  // The Cyrillic switch that the attribute carried leaves with it; the text's own stays below.
  if (CarriesScript(code) && at < stack.count && stack.codes[at] == AttrCyrillic) {
    bool ownBelow = false;
    for (int i = 0; i < at; ++i) ownBelow = ownBelow || stack.codes[i] == AttrCyrillic;
    if (ownBelow) RemoveAt(stack, at);
  }
}
}  // namespace

void AttrRemove(AttributeStack& stack, int code, FILE* stream) { Remove(stack, code, {stream, nullptr}); }

void AttrRemoveStr(AttributeStack& stack, int code, DynString& out) {
  out.Erase();
  Remove(stack, code, {nullptr, &out});
}

namespace {
void SwitchTo(AttributeStack& stack, const AttributeStack& target, const Sink& sink) {
  stack.count = stack.opened;
  int i = 0;
  while (i < stack.opened && i < target.count && stack.codes[i] == target.codes[i]) ++i;
  if (i < stack.opened) {
    CloseTo(stack, sink, i);
    stack.count = stack.opened;
  }
  // mathStart still tells whether the groups left open are in math: closing kept it true, and the
  // codes pushed now enter math only when their opening texts are written.
  for (int k = i; k < target.count; ++k) AttrPush(stack, target.codes[k]);
}
}  // namespace

void AttrSwitchTo(AttributeStack& stack, const AttributeStack& target, FILE* stream) {
  SwitchTo(stack, target, {stream, nullptr});
}

void AttrSwitchToStr(AttributeStack& stack, const AttributeStack& target, DynString& out) {
  out.Erase();
  SwitchTo(stack, target, {nullptr, &out});
}
