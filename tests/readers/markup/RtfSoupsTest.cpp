// Random RTF documents: the character formats the RTF reader knows switched on and off at random,
// in groups, among words, TeX's special characters, accented letters, paragraphs, lines, tabs, table
// cells, a page number, footnotes, and page and column breaks, columns, list labels, bookmarks and
// index entries. Each must compile, set the words it shows, and none of those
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

// Breaks, columns, marks and fields that stand among the words: none of their text is a word of the
// check.
constexpr const char* Breaks[] = {
    "\\page ",   "\\sect ",         "\\pagebb ", "{\\listtext 1.\\tab}", "\\softline ", "\\chpgn ",
    "{\\*\\bkmkstart bm}", "{\\xe entry}", "\\'0d",     "\\emspace ",        "\\endash ",   "{\\header head}",
    "\\sectd ",  "\\cols2 ",        "\\_",       "\\chdate "};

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
      const unsigned pick = Pick(112);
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
      } else if (pick >= 99) {
        soup_.document += Breaks[Pick(std::size(Breaks))];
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
      // A header's text stands on the line, but LaTeX sets nothing there for the line's end to end.
      {"a header, then a line's end", "{\\rtf1\\ansi {\\header head}\\line text\\par}", {"head", "text"}, {}},
      // A column break as the last thing of the columns, after a footnote: LaTeX left the column out.
      {"a page break ends two columns after a footnote",
       "{\\rtf1\\ansi \\cols2 columns{\\footnote note}\\page\\sectd after\\par}", {"columns", "note", "after"},
       {}},
  };
  // Soups that failed, as the generator made them (SoupHeader, then the body): their words are
  // read back from the text.
  const struct {
    const char* name;
    std::string body;
  } kept[] = {
      {"seed 265: hidden text in underline",
       R"(\ulwave \'0d\softline \chdate {\shad } kepcnc \striked0 \qr {\listtext 1.\tab}vxvyen \v )"
       R"({\listtext 1.\tab}\ulth \par \cf2 \ql qztyme  qzrvbh_ qzahnu \ulnone {qzhttd \cell  )"
       R"(qzkcuxqzcmgo\cell  qzpbpm qzdkdo\line qzcnde  qzdmvr \fs36 qzgohu \page \fs48 {{}}}\par})"},
      {"seed 171: small capitals in a subscript",
       R"(\striked0 \fs48 \u8364? crvhet\par \endash \qr \ulnone \par \super \qc \ulwave \_{{\*\bkmkstart )"
       R"(bm}\line {{\listtext 1.\tab}\up0 \scaps \highlight3  erwhgc\highlight3 \qc  wmusag^\uld )"
       R"(snrhxm\intbl obbahm\fs48 {\tab  rguyeppxavbb \up6 phmcug } dsvdhm \bullet }}\par})"},
      {"seed 121: a blank begins hidden raised text",
       R"(\par \'0d\scaps0 {\footnote  kvxhcr ktgvgk \uldb \par \chpgn \up6  ronrdr {\listtext )"
       R"(1.\tab}}\pagebb \cell  cmxhtv {\tab \cell evdkun| srugov{\xe entry} bgrsub ggrxtg chrtoa\caps )"
       R"(\par axxead #\'e8\'e0\tab {}\sub \striked1 \endash \trowd\cellx3000\cellx6000\intbl mkoxgd )"
       R"(\cell uapvpa \cell\row\pard kuheud\emdash \qr hutktd\striked0 tuyuvn\cols2 \v  qzkagc_\par )"
       R"(}\par})"},
      {"seed 621: italic ends after a line of hidden text",
       R"({{khwxtv \shad0 }"\pagebb \cols2  rcxrpn {{\field{\*\fldinst PAGE}{\fldrslt 1}}\caps0 \caps0 )"
       R"({\field{\*\fldinst PAGE}{\fldrslt 1}}\shad } xsrnkh}rxshso \par \i \_{\v \fs48 \par \ulth \cell )"
       R"({\xe entry}{{\footnote qzahbh\striked0 \chpgn \par -\chpgn \softline  qzeksc}caf\'e9\uldash )"
       R"(\par \shad0 e\u769?\dn4 \'0d qzmarb qzervv }}\par})"},
      {"seed 759: a page break ends two columns after a footnote",
       R"(\cols2 \shad0 % mmuvko \ul \shad0 \'e8\'e0{\footnote  uruxxk\par \intbl \line \par {\xe )"
       R"(entry}>atgnvg}\chdate btyvoe\ql \sub \chdate \pard \scaps )"
       "\xe9t\xe9" R"(skdsrm\intbl  gusrsn\par \softline )"
       R"(\par $vegrtv\softline \b \pagebb >\u8364?\cell hddtom \ul0 \ulw \sectd  vamcvu \line \par \up6 )"
       R"(\cell {}\par})"},
      {"seed 2240, without hidden text and small capitals: a header, then a line's end",
       R"({\header head}{\line \cell {\i  xyruas twvxvn \intbl {\fs36 {\b0 \strike0 }{\listtext )"
       R"(1.\tab}caf\'e9\qr {\xe entry}\strike \striked0 \page wtddeo \cell }gdvnyy tkmgyp{\par )"
       R"({\fs16  stvuay soukue \tab  khxdos ornrts )" "\xe9t\xe9" R"(\par \nosupersub \pagebb }}}}\par})"},
      {"hidden text over an alignment's line end, then a line break",
       R"( uextwd {\footnote \par \striked1 \qj \up6 \line saysmxcaf\'e9\line }{\cf1  xvtabu \trowd\cellx3000)"
       R"(\cellx6000\intbl exaacr\cell eyxhuu \cell\row\pard gkunrmgcvnbg  mybkhmpgreym }\par {\par \caps0 )"
       R"({\nosupersub bypyan vrvcwc rksavp\v \cell \line \line {\field{\*\fldinst PAGE}{\fldrslt 1}} qznxrg\qj )"
       R"({{qzsnkt qzodao \line \trowd\cellx3000\cellx6000\intbl qzoscr \cell  qzypbx\cell\row\pard $>\fs36 )"
       R"(\line \nosupersub qzkydb }}}}\par})"},
      {"a Greek letter in hidden raised text",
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
  // Each alone, as the document it was: see SoupFaults.
  ExpectNoSoupFaults(soups, SoupFaults(soups, 1));
}

}  // namespace
