#include "core/FeatureHandlers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "charsets/CharsetConverter.h"
#include "core/DocumentReader.h"
#include "core/Languages.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"

const char* const SectionNames[SectionNameCount] = {"part",          "chapter",   "section",      "subsection",
                                                    "subsubsection", "paragraph", "subparagraph", ""};

namespace {
void CloseAttributes(DocumentReader& reader) { AttrCloseTo(reader.Attributes, reader.TextStream, 0); }
}  // namespace

// ---------------------------------------------------------------- colours and fonts

namespace {
const char* ColorName(u8 red, u8 green, u8 blue) {
  static const struct {
    u8 red, green, blue;
    const char* name;
  } named[] = {{0, 0, 0, "black"},  {255, 255, 255, "white"}, {255, 0, 0, "red"},       {0, 255, 0, "green"},
               {0, 0, 255, "blue"}, {255, 255, 0, "yellow"},  {255, 0, 255, "magenta"}, {0, 255, 255, "cyan"}};
  for (const auto& color : named)
    if (color.red == red && color.green == green && color.blue == blue) return color.name;
  return "?";
}
}  // namespace

void ApplyColor(DocumentReader& reader, const ColorRecord& color) {
  if (PackageRefused(PackageColor) || IsLatex209(Setting().LatexVersion)) {
    reader.Describe("!Color");
    return;
  }
  ThisRun().PackageFlags[PackageColor] = PackageState::Used;
  const u8 red = static_cast<u8>(color.red);
  const u8 green = static_cast<u8>(color.green);
  const u8 blue = static_cast<u8>(color.blue);
  const char* name = ColorName(red, green, blue);
  // A colour switch inside an open group would end with it; the groups reopen after the switch.
  CloseAttributes(reader);
  // Documents switch colours at every coloured word: the command is written from parts formatted
  // once rather than formatted anew each time.
  static const auto components = [] {
    std::array<std::array<char, 8>, 256> texts{};
    for (int value = 0; value < 256; ++value) std::snprintf(texts[value].data(), texts[value].size(), "%1.2f", value / 255.0);
    return texts;
  }();
  if (name[0] != '?') {
    PutText(reader, "\\color{");
    PutText(reader, name);
  } else {
    PutText(reader, "\\color[rgb]{");
    PutText(reader, components[red].data());
    PutText(reader, ",");
    PutText(reader, components[green].data());
    PutText(reader, ",");
    PutText(reader, components[blue].data());
  }
  PutText(reader, "}");
  // LaTeX's \color skips the blanks after it.
  reader.LastTextTail = TextTail::CommandWord;
  reader.Describe("Color:%s", name);
}

namespace {
// The TeX font that the configuration pairs with a document font: the first line of the font list
// that holds both "WP:" + name and a "TeX:" with a name after it. The TeX name runs to the next
// blank, so that the pair may stand in either order on the line.
DynString TexFontName(const char* name) {
  DynString wanted = DynString("WP:") + name;
  for (int i = 0; i < Setting().FontList.Count(); ++i) {
    const char* line = Setting().FontList[i];
    if (SafeStrStr(line, wanted.Text()) == nullptr) continue;
    const char* tex = SafeStrStr(line, "TeX:");
    if (tex == nullptr) continue;
    tex += 4;
    int length = 0;
    while (tex[length] != '\0' && !std::isspace(static_cast<unsigned char>(tex[length]))) ++length;
    if (length > 0) return DynString(tex, length);
  }
  return {};
}
}  // namespace

void SetFont(DocumentReader& reader, int size, const char* name) {
  bool named = name != nullptr && name[0] != '\0';
  DynString texFont = named ? TexFontName(name) : DynString();
  reader.FontCharset = nullptr;
  bool texFontWritten = false;
  if (Setting().UseNfss) {
    CloseAttributes(reader);
    bool written = false;
    if (size > 0) {
      std::fprintf(reader.TextStream, "\\fontsize{%2.1f}{%2.1f}", size / 50.0, (size + 50.0) / 50.0);
      written = true;
    }
    if (!texFont.IsEmpty()) {
      std::fprintf(reader.TextStream, "\\fontshape{%s}", texFont.Text());
      written = texFontWritten = true;
    }
    if (written) std::fputs("\\selectfont ", reader.TextStream);
  }
  // Without a TeX font of its own, a symbol font's characters are converted through its own table.
  if (!texFontWritten && named && SafeStrNCmp(name, "Wingdings", 9) == 0)
    reader.FontCharset = GetCharsetConverter("WingdingsTOinternal");
}

void ApplyFontSize(DocumentReader& reader, int size) {
  SetFont(reader, size, nullptr);
  reader.Describe("%sFont %2.2f", Setting().UseNfss ? "" : "!", size / 50.0);
}

// ---------------------------------------------------------------- fields in the text

void InsertDate(DocumentReader& reader) {
  std::fputs("\\today{}", reader.TextStream);
  reader.LineState = LineStatus::HasText;
  reader.Describe("Date");
}

void InsertPageNumber(DocumentReader& reader) {
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  PutCommand(reader, "\\thepage ");
  reader.LineState = LineStatus::HasText;
  reader.Describe("Insert Pg Num");
}

// ---------------------------------------------------------------- headers, footers, page numbers

namespace {
bool IsHeader(int kind) { return kind == HeaderA || kind == HeaderB; }
bool IsFooter(int kind) { return kind == FooterA || kind == FooterB; }
}  // namespace

void HeaderFooter(DocumentReader& reader, int kind, int occurrence) {
  FILE* text = reader.TextStream;
  reader.HeaderFooterKind = static_cast<i8>(IsHeader(kind) || IsFooter(kind) ? kind : -1);
  reader.HeaderFooterStart = reader.LineCount + reader.InLineBreaks + 1;
  if (PackageRefused(PackageFancyhdr)) {
    // The program's own style places the text.
    if (IsHeader(kind)) std::fputs("\\headtext", text);
    if (IsFooter(kind)) std::fputs("\\foottext", text);
    switch (occurrence) {
      case OccurrenceNever:
        std::fputs("{\\neverpages}{", text);
        break;
      case OccurrenceAll:
        std::fputs("{\\allpages}{", text);
        break;
      case OccurrenceOdd:
        std::fputs("{\\oddpages}{", text);
        ThisRun().TwoSided = 1;
        break;
      case OccurrenceEven:
        std::fputs("{\\evenpages}{", text);
        ThisRun().TwoSided = 1;
        break;
      case OccurrenceFirst:
        std::fputs("{\\firstpage}{", text);
        break;
      case OccurrenceLast:
        std::fputs("{\\lastpage}{", text);
        break;
      default:
        std::fputs("{}{", text);
        break;
    }
    return;
  }
  ThisRun().PackageFlags[PackageFancyhdr] = PackageState::Used;
  if (!IsHeader(kind) && !IsFooter(kind)) {
    std::fputs("{", text);
    return;
  }
  // The first and the last page have a page style of their own, which keeps the other texts.
  if (occurrence == OccurrenceFirst || occurrence == OccurrenceLast) {
    std::fprintf(text, "\\%sPage%s{", occurrence == OccurrenceFirst ? "First" : "Last", IsHeader(kind) ? "Head" : "Foot");
    return;
  }
  // The first group empties the field, the second fills the left one.
  const char* command = IsHeader(kind) ? "\\fancyhead" : "\\fancyfoot";
  std::fputs(command, text);
  switch (occurrence) {
    case OccurrenceNever:
      std::fputs("{} {", text);
      break;
    case OccurrenceAll:
      std::fprintf(text, "{} %s[L]{", command);
      break;
    case OccurrenceOdd:
      std::fprintf(text, "[O]{} %s[LO]{", command);
      ThisRun().TwoSided = 1;
      break;
    case OccurrenceEven:
      std::fprintf(text, "[E]{} %s[LE]{", command);
      ThisRun().TwoSided = 1;
      break;
    default:
      std::fputs("{", text);
      break;
  }
}

void HeaderFooterEnded(DocumentReader& reader) {
  const int kind = reader.HeaderFooterKind;
  reader.HeaderFooterKind = -1;
  if (kind < 0) return;
  const i32 lines = reader.LineCount + reader.InLineBreaks - reader.HeaderFooterStart;
  i32& tallest = IsHeader(kind) ? ThisRun().TallestHeader : ThisRun().TallestFooter;
  tallest = std::max(tallest, lines);
}

void PlacePageNumber(DocumentReader& reader, int position, u16 fontFlags) {
  const DynString prefix = FontFlagsToLatex(fontFlags);
  struct PagePosition {
    const char* own;    // argument of the program's own \pagenumpos
    const char* name;   // for the log
    const char* fancy;  // fancyhdr fields
    bool withPage;      // the fancyhdr field is open for the page number
  };
  static const PagePosition positions[] = {
      {"{\\pnno}", "No", "\\fancyfoot{}\\fancyhead{}", false},
      {"{\\pntl}", "TopLeft", "\\fancyhead{}\\fancyhead[L]{", true},
      {"{\\pntc}", "TopCenter", "\\fancyhead{}\\fancyhead[C]{", true},
      {"{\\pntr}", "TopRight", "\\fancyhead{}\\fancyhead[R]{", true},
      {"{\\pnat}", "TopAlt", "\\fancyhead{}\\fancyhead[RO,LE]{", true},
      {"{\\pnbl}", "BotLeft", "\\fancyfoot{}\\fancyfoot[L]{", true},
      {"{\\pnbc}", "BotCenter", "\\fancyfoot{}\\fancyfoot[C]{", true},
      {"{\\pnbr}", "BotRight", "\\fancyfoot{}\\fancyfoot[R]{", true},
      {"{\\pnab}", "BottomAlt", "\\fancyfoot{}\\fancyfoot[RO,LE]{", true},
      {"{\\pnit}", "TopAltInside", "\\fancyhead{}\\fancyhead[LO,RE]{", true},
      {"{\\pnib}", "BotAltInside", "\\fancyfoot{}\\fancyfoot[LO,RE]{", true},
  };
  static const PagePosition unknown = {"{\\pnno}", "?", "\\fancyfoot{}\\fancyhead{}", false};
  const PagePosition& chosen =
      position >= 0 && position < static_cast<int>(std::size(positions)) ? positions[position] : unknown;

  FILE* text = reader.TextStream;
  if (PackageRefused(PackageFancyhdr)) {
    std::fprintf(text, "\\pagenumpos%s", chosen.own);
  } else {
    ThisRun().PackageFlags[PackageFancyhdr] = PackageState::Used;
    std::fputs(chosen.fancy, text);
    if (chosen.withPage) std::fprintf(text, "%s\\thepage}", prefix.Text());
  }
  // The alternating positions differ between odd and even pages.
  if (position == 4 || position == 8 || position == 9 || position == 10) ThisRun().TwoSided = 1;
  reader.Describe("Pg Numbering:%s", chosen.name);
}

void SuppressPageParts(DocumentReader& reader, const SuppressedParts& parts) {
  const bool written = parts.headerA && parts.headerB && parts.footerA && parts.footerB;
  if (written) std::fprintf(reader.TextStream, "\\thispagestyle{%s} ", parts.pageNumber ? "plain" : "empty");
  reader.Describe("%sSuppress:%s%s%s%s", written ? "" : "!", parts.headerA ? " HA" : "", parts.headerB ? " HB" : "",
                  parts.footerA ? " FA" : "", parts.footerB ? " FB" : "");
}

// ---------------------------------------------------------------- counters and notes

void SetPageCounter(DocumentReader& reader, unsigned number) {
  std::fprintf(reader.TextStream, "\\setcounter{page}{%u}", number);
  reader.Describe("Pg Num:%u", number);
}

void SetFootnoteCounter(DocumentReader& reader, unsigned number) {
  std::fprintf(reader.TextStream, "\\setcounter{footnote}{%u}", number);
  reader.Describe("Footnote Num:%u", number);
}

void SetEndnoteCounter(DocumentReader& reader, unsigned number) {
  if (UseEndnoteCounter()) std::fprintf(reader.TextStream, "\\setcounter{endnote}{%u}", number);
  reader.Describe("Endnote Num:%u", number);
}

void PlaceEndnotes(DocumentReader& reader) {
  if (PackageRefused(PackageEndnotes)) return;
  // 2: the document places its notes itself, so the document end does not.
  ThisRun().PackageFlags[PackageEndnotes] = PackageState::Placed;
  CloseAttributes(reader);
  NewLine(reader);
  for (const char* line : {"\\begingroup", "\\parindent 0pt \\parskip 1ex", "\\def\\enotesize{\\normalsize}",
                           "\\theendnotes", "\\endgroup"}) {
    std::fputs(line, reader.TextStream);
    NewLine(reader);
  }
  reader.Describe("Place Endnotes");
}

// ---------------------------------------------------------------- languages

namespace {
bool PrintableLanguageCode(u16 code) { return (code & 0xFF) >= 0x20 && (code >> 8) >= 0x20; }

// The entry of the language a code selects, -1 for none. Only a language that the preamble loads has
// a name LaTeX knows: an unknown or excluded one leaves the language as it is, in either dialect.
int SelectedLanguage(u16 code) {
  if (!PrintableLanguageCode(code)) return -1;
  for (int i = 0; i < LanguageCount; ++i) {
    if (LanguageTable[i].code[0] == static_cast<char>(code & 0xFF) &&
        LanguageTable[i].code[1] == static_cast<char>(code >> 8))
      return Setting().ExcludedLanguages[i] ? -1 : i;
  }
  return -1;
}
}  // namespace

bool LanguageSelectable(u16 code) { return SelectedLanguage(code) >= 0; }

void SelectLanguage(DocumentReader& reader, u16 code) {
  const char letters[3] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8), '\0'};
  reader.Describe("Lang:%s", PrintableLanguageCode(code) ? letters : "");
  const int entry = SelectedLanguage(code);
  if (entry < 0) return;
  ThisRun().LanguagesUsed.set(entry);
  if (IsLatex209(Setting().LatexVersion))
    std::fprintf(reader.TextStream, "\\language=\\%s ", LanguageTable[entry].babel);
  else
    std::fprintf(reader.TextStream, "\\selectlanguage{%s}", LanguageTable[entry].babel);
}

// ---------------------------------------------------------------- notes to the user

int UnimplementedNote(DocumentReader& reader, const char* feature, const char* formatName) {
  if (reader.MessageOut == nullptr) return 0;
  if (!ThisRun().LastUnimplemented.IsEmpty() && SafeStrCmp(feature, ThisRun().LastUnimplemented.Text()) == 0) return 0;
  ThisRun().LastUnimplemented = feature;
  reader.progress.ProgressEnd();
  PutMessage(reader.MessageOut,
             _("\nNote: Please send me this %s file for Varnelle improvement, unimplemented feature \"%s\"."),
             formatName != nullptr ? formatName : "", feature != nullptr ? feature : "");
  return 1;
}

void OutOfMemoryNote(DocumentReader* reader) {
  FILE* out = reader != nullptr ? reader->MessageOut : stderr;
  PutMessageText(out, _("\nFatal: Not enough memory."));
}
