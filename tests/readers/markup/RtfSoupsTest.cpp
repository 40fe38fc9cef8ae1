// Random RTF documents: the character formats the RTF reader knows switched on and off at random,
// in groups, among words, TeX's special characters, accented letters, paragraphs, lines, tabs, table
// cells, a page number and footnotes. Each must compile, set the words it shows, and none of those
// in hidden text. The kept documents are soups that failed once, and the smallest documents of
// each fault they found. See tests/support/Soups.h for the check and its variables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "readers/ReaderList.h"
#include "readers/markup/RtfReader.h"
#include "tests/support/Latex.h"
#include "tests/support/ReaderConversion.h"
#include "tests/support/Soups.h"

namespace {

std::string ConvertRtf(const std::string& document) {
  static const bool registered = (InitCharsetTables(), RegisterCodePageTables(), RegisterAllReaders(), true);
  (void)registered;
  RtfReader reader;
  return ConvertWithReader(reader, document).latex;
}

// A control word that changes the character or paragraph format, and what it does to hidden text.
struct Toggle {
  const char* word;
  const char* format = nullptr;  // the name VARNELLE_SOUP_WITHOUT leaves it out by
  int hides = -1;                // 1 hides the text after it, 0 shows it, -1 leaves it as it is
};

constexpr Toggle Toggles[] = {
    {"\\b"}, {"\\b0"}, {"\\i"}, {"\\i0"}, {"\\ul"}, {"\\ul0"}, {"\\uldb"}, {"\\ulw"}, {"\\uld"}, {"\\uldash"},
    {"\\ulwave"}, {"\\ulth"}, {"\\ulnone"}, {"\\strike"}, {"\\strike0"}, {"\\striked1"}, {"\\striked0"},
    {"\\v", "hidden", 1}, {"\\v0", "hidden", 0}, {"\\super"}, {"\\super0"}, {"\\sub"}, {"\\nosupersub"}, {"\\up6"},
    {"\\dn4"}, {"\\up0"}, {"\\caps"}, {"\\caps0"}, {"\\scaps", "smallcaps"}, {"\\scaps0", "smallcaps"}, {"\\outl"},
    {"\\outl0"}, {"\\shad"}, {"\\shad0"}, {"\\fs16"}, {"\\fs36"}, {"\\fs48"}, {"\\fs24"}, {"\\cf1"}, {"\\cf2"},
    {"\\cf0"}, {"\\highlight3"}, {"\\highlight0"}, {"\\plain", nullptr, 0}, {"\\ql"}, {"\\qc"}, {"\\qr"}, {"\\qj"},
    {"\\pard"},
};

// Text that is no word of the check: TeX's special characters, accented letters (escaped, raw
// bytes of the code page, by \u, a letter and a combining mark), quotes and dashes.
constexpr const char* Signs[] = {
    "$", "%", "&", "#", "_", "^", "~", "\\{", "\\}", "\\\\", "<", ">", "|", "\"", "-", "--", "?`", "a-b",
    "caf\\'e9", "\\'e8\\'e0", "\xe9t\xe9", "\\u955?", "\\u8364?", "\\u233?", "e\\u769?", "\\u8212?", "\\u223?",
    "\\emdash ", "\\bullet ", "\\lquote ", "\\~", "\\-",
};

// What each soup begins with: a font, and a colour table for \\cf.
const std::string SoupHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";

class RtfSoupMaker {
 public:
  explicit RtfSoupMaker(unsigned seed) : random_(seed), words_(random_) { soup_.name = "seed " + std::to_string(seed); }

  Soup Make() {
    soup_.document = SoupHeader;
    Items(40, false);
    soup_.document += "\\par}";
    return std::move(soup_);
  }

 private:
  unsigned Pick(unsigned n) { return random_() % n; }

  void Word() {
    const unsigned blanks = Pick(4);
    const std::string word = hidden_.back() ? words_.Hidden(soup_) : words_.Shown(soup_);
    soup_.document += (blanks & 1 ? " " : "") + word + (blanks & 2 ? " " : "");
  }

  // count items at this level; the groups opened here are closed before it returns.
  void Items(int count, bool inNote) {
    const std::size_t level = hidden_.size();
    for (int i = 0; i < count; ++i) {
      const unsigned pick = Pick(100);
      if (pick < 30) {
        Word();
      } else if (pick < 38) {
        soup_.document += Signs[Pick(std::size(Signs))];
      } else if (pick < 66) {
        const Toggle& toggle = Toggles[Pick(std::size(Toggles))];
        if (toggle.format != nullptr && !SoupMayHold(toggle.format)) continue;
        soup_.document += std::string(toggle.word) + " ";
        if (toggle.hides >= 0) hidden_.back() = toggle.hides == 1;
      } else if (pick < 74 && hidden_.size() < level + 4) {
        soup_.document += "{";
        hidden_.push_back(hidden_.back());
      } else if (pick < 82 && hidden_.size() > level) {
        soup_.document += "}";
        hidden_.pop_back();
      } else if (pick < 87) {
        soup_.document += "\\par ";
      } else if (pick < 89) {
        soup_.document += "\\line ";
      } else if (pick < 91) {
        soup_.document += "\\tab ";
      } else if (pick < 93) {
        soup_.document += "\\intbl ";
      } else if (pick < 95) {
        soup_.document += "\\cell ";
      } else if (pick < 96 && !inNote) {
        // A whole row: its definition, two cells, its end.
        soup_.document += "\\trowd\\cellx3000\\cellx6000\\intbl ";
        Word();
        soup_.document += "\\cell ";
        Word();
        soup_.document += "\\cell\\row\\pard ";
      } else if (pick < 97) {
        soup_.document += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
      } else if (pick < 99 && !inNote) {
        soup_.document += "{\\footnote ";
        hidden_.push_back(hidden_.back());
        Items(8, true);
        soup_.document += "}";
        hidden_.pop_back();
      }
    }
    for (; hidden_.size() > level; hidden_.pop_back()) soup_.document += "}";
  }

  std::mt19937 random_;
  SoupWords words_;
  Soup soup_;
  // Whether the text is hidden, a group each.
  std::vector<bool> hidden_ = {false};
};

TEST(RtfSoupsTest, RandomFormatsCompileAndKeepTheirWords) {
  SKIP_WITHOUT_LATEX();
  const SoupSeeds seeds = SoupSeedRange(1, 300);
  std::vector<Soup> soups;
  for (unsigned seed = seeds.first; seed <= seeds.last; ++seed) {
    soups.push_back(RtfSoupMaker(seed).Make());
    soups.back().latex = ConvertRtf(soups.back().document);
  }
  ExpectNoSoupFaults(soups, SoupFaults(soups));
}

// Documents that stopped LaTeX or lost their words once: the smallest of each fault, and a soup
// that found it. Words in hidden text stay off the page.
TEST(RtfSoupsTest, KeptSoupsCompileAndKeepTheirWords) {
  SKIP_WITHOUT_LATEX();
  const struct {
    const char* name;
    std::string document;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  } cases[] = {
      {"hidden text in underline", "{\\rtf1\\ansi {\\ul under {\\v hidden} after}\\par}", {"under", "after"},
       {"hidden"}},
      {"hidden text across a line's end in underline", "{\\rtf1\\ansi a\\par\\ul\\v hidden\\line more\\par}", {"a"},
       {"hidden", "more"}},
      {"hidden text in underlined raised text",
       "{\\rtf1\\ansi \\super \\ul shown \\v hidden\\nosupersub gone\\par}", {"shown"}, {"hidden", "gone"}},
      {"small capitals in raised text", "{\\rtf1\\ansi x\\super a{\\scaps b}c\\nosupersub d\\par}", {"xabcd"}, {}},
      // The line holds hidden text only: LaTeX is between paragraphs, where italic's correction stops it.
      {"italic ends after a paragraph of hidden text", "{\\rtf1\\ansi \\i a\\par\\v hidden\\par}", {"a"}, {"hidden"}},
      // A run of characters that begins with a blank in raised text: the formats stay for its words.
      {"a blank begins hidden raised text", "{\\rtf1\\ansi a\\v\\super  hidden\\par}", {"a"}, {"hidden"}},
  };
  // Soups that failed, as the generator made them (SoupHeader, then the body): their words are
  // read back from the text.
  const struct {
    const char* name;
    std::string body;
  } kept[] = {
      {"seed 50: a blank begins the raised text after a field, hidden",
       R"(dbnoeoxwgoko \intbl yrutht  ynbxse \ulnone \shad0 \par \shad \sub \ulth \caps |\qc <pmsbhe )"
       R"(\striked1 { vrdxcs \v {\field{\*\fldinst PAGE}{\fldrslt 1}}{\up0  qzuhgu\nosupersub  )"
       R"(qzmpsy{\field{\*\fldinst PAGE}{\fldrslt 1}} qzsbmc \par \i0 \strike \ul \b \par )"
       R"(\trowd\cellx3000\cellx6000\intbl qzsrct\cell qzkyhd\cell\row\pard }\qj \ulth \qr }\par})"},
      {"seed 281: small capitals in a subscript",
       R"(adeeye  memeco\par \sub  dnnwtc\line \par  wppvuc\par {{\cf0 \fs48  yowocr\line  wydgps  roakhp )"
       R"(bhontw \u223? ebchcp\up6 \intbl  gxbodg \shad0 uokntc \intbl \scaps \b0 bkwybbxucpuv detrmx}wmseka )"
       R"(npenkk vpymmy \par  pxxxne \ql yakuss  rkkwbk}\par})"},
      {"seed 82: hidden text in wavy underline",
       R"(\ulwave  bgcuth \i0  nagpud{ vawbdx \v {\field{\*\fldinst PAGE}{\fldrslt 1}}\up6 \up0 qzaaky\ul )"
       R"(}mewhao \i0 \par  oegbeesseows wgehob{{\ul0 \i0 }}\striked0  gstnhu\outl0 \highlight3 \cell {\fs16  )"
       R"(hsywsb\strike {} heubpo\cf0 }\par \par})"},
      {"seed 227: italic ends after a line of hidden text",
       R"(exkpokrebdes\cf2 yhbwwp\shad0 \strike0 \par \uldash {\footnote \ulw ?` prsump nttbcg\par {dxvagg )"
       R"(oewmta }}caf\'e9\qr {ukpkeh \i  sorpkk\ulwave \ulw xrykue \nosupersub ravnhm  ydaydt  ophtdy\ulnone )"
       R"(\striked0 \trowd\cellx3000\cellx6000\intbl  evodsm\cell  swnses\cell\row\pard oyvros\v > qzdhkg\qc )"
       R"(\line qzohow\qr qzxbwnqzbpkc qzkyse #\ulwave  qzoawmqzeprs}\par})"},
      {"seed 76: hidden text over an alignment's line end, then a line break",
       R"( uextwd {\footnote \par \striked1 \qj \up6 \line saysmxcaf\'e9\line }{\cf1  xvtabu \trowd\cellx3000)"
       R"(\cellx6000\intbl exaacr\cell eyxhuu \cell\row\pard gkunrmgcvnbg  mybkhmpgreym }\par {\par \caps0 )"
       R"({\nosupersub bypyan vrvcwc rksavp\v \cell \line \line {\field{\*\fldinst PAGE}{\fldrslt 1}} qznxrg\qj )"
       R"({{qzsnkt qzodao \line \trowd\cellx3000\cellx6000\intbl qzoscr \cell  qzypbx\cell\row\pard $>\fs36 )"
       R"(\line \nosupersub qzkydb }}}}\par})"},
      {"seed 137: a Greek letter in hidden raised text",
       R"(\tab  umucgg\super \u8212?\fs16 \qr ekruvv rapkxd^\outl asrath mkuvbs \\\intbl \cell \par \par  eansdo )"
       R"(\intbl \qc \par \caps {{{\field{\*\fldinst PAGE}{\fldrslt 1}} vkwhuu \v {qzwgvs\{ qzuvkvqzdndh \super )"
       R"(qzpega \u955?\ul0 qzkoyp qzwepw qztphc\striked1 }}}\par})"},
  };
  std::vector<Soup> soups;
  for (const auto& c : cases) soups.push_back({c.name, c.document, ConvertRtf(c.document), c.shown, c.hidden});
  for (const auto& c : kept) {
    Soup soup{c.name, SoupHeader + c.body, ConvertRtf(SoupHeader + c.body), {}, {}};
    TakeSoupWords(soup, c.body);
    soups.push_back(std::move(soup));
  }
  ExpectNoSoupFaults(soups, SoupFaults(soups));
}

}  // namespace
