// The PostScript of text containers: runs in their fonts and colours, lines moved down by the size,
// the whole turned about its centre, accents composed over their letters with accentshow.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "images/vector/CoordFormat.h"
#include "images/vector/PsExport.h"
#include "images/vector/VectorText.h"

namespace {

struct AccentCommand {
  const char* command;
  const char* accent;
  bool below = false;  // the accent hangs below the letter, capital or not
};

// The accents of the standard encoding, over their letters by the LaTeX command that names them.
const AccentCommand kAccents[] = {
    {"\\'{", "(\\302)"}, {"\\v{", "(\\317)"}, {"\\r{", "(\\312)"},        {"\\`{", "(\\301)"},
    {"\\\"{", "(\\310)"}, {"\\^{", "(\\303)"}, {"\\~{", "(\\304)"},        {"\\={", "(\\305)"},
    {"\\u{", "(\\306)"}, {"\\.{", "(\\307)"}, {"\\H{", "(\\315)"},        {"\\c{", "(\\313)", true},
    {"\\k{", "(\\316)", true},
};

bool HasUpper(const char* text, int n) {
  for (int i = 0; i < n; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return true;
  return false;
}

// Where the command begins, past any backslash that only seems to begin one: the second of an
// escaped backslash ("\\\\", a character of the text, which a text could follow with "'{").
std::size_t FindCommand(std::string_view text, std::string_view command) {
  for (std::size_t at = text.find(command); at != std::string_view::npos; at = text.find(command, at + 1)) {
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return std::string_view::npos;
}

// Composes every accent command of one kind, left to right in one pass. What is composed is never
// searched again; the letters a composition copies are, as they may hold a command of the kind
// themselves. A braced command takes the letters up to its "}", \accent39 the one character after
// it. The text before a command is shown first, unless a "(" just before it (the caller's, or the
// end of a composition) lets the composition go on.
DynString ComposeAccents(const DynString& source, const char* command, const char* accent, bool braced,
                         bool below = false) {
  const std::size_t commandLength = std::strlen(command);
  std::string out;
  std::string head;  // copied letters with what shows them, still to be searched
  // The rest of the source, searched by its length: a search of the C library would measure it again
  // at every command.
  std::string_view tail = source.IsEmpty() ? std::string_view() : std::string_view(source.Text(), source.Length());
  for (;;) {
    const std::size_t inHead = FindCommand(head, command);
    const std::size_t inTail = inHead == std::string::npos ? FindCommand(tail, command) : std::string_view::npos;
    if (inHead == std::string::npos && inTail == std::string_view::npos) break;
    // rest: what follows the command, its start in head (restHead) and then tail.
    std::string restHead;
    if (inHead != std::string::npos) {
      out.append(head, 0, inHead);
      restHead = head.substr(inHead + commandLength);
    } else {
      out += head;
      out.append(tail.substr(0, inTail));
      tail.remove_prefix(inTail + commandLength);
    }
    if (!out.empty()) {
      if (out.back() == '(')
        out.pop_back();
      else
        out += ") show ";
    }
    out += out.empty() ? accent + 1 : accent;
    out += "(";
    std::string letters, leftover;
    if (braced) {
      const std::size_t close = restHead.find('}');
      if (close != std::string::npos) {
        letters = restHead.substr(0, close);
        leftover = restHead.substr(close + 1);
      } else {
        const std::size_t n = std::min(tail.find('}'), tail.size());
        letters = restHead;
        letters.append(tail.substr(0, n));
        tail.remove_prefix(std::min(n + 1, tail.size()));
      }
    } else if (!restHead.empty()) {
      letters = restHead.substr(0, 1);
      leftover = restHead.substr(1);
    } else if (!tail.empty()) {
      letters.push_back(tail.front());
      tail.remove_prefix(1);
    }
    const bool upper = braced && !below && HasUpper(letters.data(), static_cast<int>(letters.size()));
    head = std::move(letters);
    head += upper ? ") ACCENTSHOW (" : ") accentshow (";
    head += leftover;
  }
  out += head;
  out.append(tail);
  return DynString(out.c_str());
}

// Shows each "\latin1{letters}" of the text through latin1show, in one pass. The text before it is
// shown first, unless a composition just before it left a string open (" (": the text's own
// parentheses are escaped).
DynString ShowLatin1Letters(const DynString& source) {
  static constexpr std::string_view command = "\\latin1{";
  std::string_view tail = source.IsEmpty() ? std::string_view() : std::string_view(source.Text(), source.Length());
  if (FindCommand(tail, command) == std::string_view::npos) return source;
  std::string out;
  for (std::size_t at = FindCommand(tail, command); at != std::string_view::npos; at = FindCommand(tail, command)) {
    out.append(tail.substr(0, at));
    tail.remove_prefix(at + command.size());
    if (!out.empty() && !out.ends_with(" (")) out += ") show (";
    const std::size_t close = std::min(tail.find('}'), tail.size());
    out.append(tail.substr(0, close));
    out += ") latin1show (";
    tail.remove_prefix(std::min(close + 1, tail.size()));
  }
  out.append(tail);
  return DynString(out.c_str());
}

}  // namespace

DynString ConvertAccents(const DynString& source) {
  DynString text = source;
  for (const AccentCommand& a : kAccents) text = ComposeAccents(text, a.command, a.accent, true, a.below);
  return ShowLatin1Letters(ComposeAccents(text, "\\accent39", "( \\47)", false));
}

bool ComposedAccentAt(std::string_view text) {
  for (const AccentCommand& a : kAccents)
    if (text.starts_with(a.command + 1)) return true;
  return text.starts_with("accent39");
}

DynString StripShowSeparators(const DynString& text) {
  static const char* const kSeparators[] = {") show (", ") accentshow (", ") ACCENTSHOW (", ") latin1show ("};
  DynString result = text;
  for (const char* separator : kSeparators) result = ReplaceAll(result, separator, "");
  for (const AccentCommand& a : kAccents) result = ReplaceAll(result, (DynString(a.accent + 1) + "(").Text(), "");
  return ReplaceAll(result, "\\47)(", "");
}

namespace {

class TextWriter {
 public:
  TextWriter(DynString& out, u8 alignment, const DynString& background)
      : out_(out), alignment_(alignment), background_(background) {}

  DynString Pending;

  void Flush() {
    if (Pending.IsEmpty()) return;
    const int n = Pending.Length();
    // A text that ends in an accent composition has nothing left to show.
    if (n >= 2 && Pending[n - 2] == '(' && Pending[n - 1] == ')' && (n < 3 || Pending[n - 3] != '\\')) {
      const int cut = (n >= 3 && Pending[n - 3] == ' ') ? 3 : 2;
      out_ += SubString(Pending, 0, n - cut);
      Pending.Erase();
      return;
    }
    const bool composed = std::strstr(Pending.Text(), ") show (") != nullptr;
    const int align = alignment_ & 6;
    if (align == 2 || align == 6) {
      const char* move = align == 2 ? "stringwidth pop -1 mul 0 rmoveto" : "stringwidth pop -2 div 0 rmoveto";
      if (composed) {
        out_ += StripShowSeparators(Pending);
        out_ += "\n";
        out_ += move;
        out_ += Pending;
      } else {
        out_ += Pending;
        out_ += "\ndup ";
        out_ += move;
      }
    } else {
      out_ += Pending;
    }
    out_ += background_;
    out_ += "\nshow";
    Pending.Erase();
  }

 private:
  DynString& out_;
  u8 alignment_;
  const DynString& background_;
};

}  // namespace

DynString TextContainer::Export(PsState* state) const {
  DynString out;
  if (RunCount <= 0 || Runs == nullptr) return out;
  const float a = std::fabs(NormalizeAngle(Angle));
  RgbColour penBefore;
  DynString background;
  if (state != nullptr) {
    PsWritePenSettings(out, *state);
    penBefore = state->PenColour;
    if (BackgroundMode == 2) {
      const RgbColour& c = state->FillBackground;
      background.Printf(
          "\ngsave dup\ntrue charpath pathbbox\n3 index 3 index\nmoveto\n1 index 3 index\nlineto\n1 index 1 "
          "index\nlineto\n3 index 1 index\nlineto\npop pop pop pop\nclosepath\n%0.2g %0.2g %0.2g setrgbcolor\nfill "
          "grestore",
          c.Red / 256.0, c.Green / 256.0, c.Blue / 256.0);
    }
  }
  const bool turned = a > 0.01f;
  if (turned) {
    AppendFixed2(out, "\ngsave\n", {x + CentreX, y + CentreY}, " translate");
    out.AppendPrintf("\n%g rotate", PsFinite(Angle));
    AppendFixed2(out, "\n", {-x - CentreX, -y - CentreY}, " translate");
  }
  TextWriter writer(out, Alignment, background);
  float linePosition = y;
  const TextRun* previous = nullptr;
  for (int i = 0; i < RunCount; ++i) {
    const TextRun* run = Runs[i];
    if (run == nullptr) continue;
    const DynString text = ConvertAccents(run->Text);
    if (previous != nullptr) writer.Flush();
    if (state != nullptr && !(run->Colour == state->PenColour)) {
      state->PenColour = run->Colour;
      state->Dirty |= PsDirtyPenColour;
      PsWritePenSettings(out, *state);
    }
    bool select;
    if (previous == nullptr)
      select = state == nullptr || std::fabs(run->Size - state->FontSize) > 0.001f ||
               SafeStrCmp(run->FontName.Text(), state->FontName.Text()) != 0;
    else
      select = std::fabs(run->Size - previous->Size) > 0.001f ||
               SafeStrCmp(run->FontName.Text(), previous->FontName.Text()) != 0;
    if (select) {
      out += "\n";
      PsFontSelect(out, run->Size * 2.66f, run->FontName.Text());
      if (!turned && state != nullptr) {
        state->FontSize = run->Size;
        state->FontName = run->FontName;
      }
    }
    if (previous == nullptr) AppendFixed2(out, "\nnewpath ", {x, y}, " moveto");
    const char* piece = text.Text();
    for (const char* feed; (feed = std::strchr(piece, '\n')) != nullptr; piece = feed + 1) {
      writer.Pending += "\n(";
      writer.Pending.Append(piece, static_cast<int>(feed - piece));
      writer.Pending += ")";
      linePosition -= run->Size * 1.01f * 2.66f;
      writer.Flush();
      AppendFixed2(out, " newpath ", {x, linePosition}, " moveto");
    }
    writer.Pending += "\n(";
    writer.Pending += piece;
    writer.Pending += ")";
    previous = run;
  }
  writer.Flush();
  if (turned) {
    out += "\ngrestore";
    if (state != nullptr) state->PenColour = penBefore;
  }
  return out;
}
