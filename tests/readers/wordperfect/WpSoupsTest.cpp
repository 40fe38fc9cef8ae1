// Random WordPerfect documents: the attributes of each generation switched on and off at random
// among words with TeX's special characters and hard returns, 4.x's printer commands (hidden text)
// and one-character scripts among them. Each must compile, set the words it shows, and none of
// those its printer commands hide. The soups are written in the notation of WordPerfect's reveal
// codes ("x[Superscript on]a[HRt]"), which the report prints and the kept cases are written in. See
// tests/support/Soups.h for the check and its variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "readers/wordperfect/Wp4Reader.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/readers/wordperfect/Wp6Conversion.h"
#include "tests/readers/wordperfect/Wp6FixtureWriter.h"
#include "tests/readers/wordperfect/WpOldFixtureWriter.h"
#include "tests/support/Latex.h"
#include "tests/support/ReaderConversion.h"
#include "tests/support/Soups.h"

namespace {

enum class Generation { Wp4, Wp5, Wp6 };

// The sixteen attributes of 5.x and 6.x, by their numbers, as the soups name them.
constexpr const char* Attributes[] = {"Extra large", "Very large", "Large", "Small", "Fine", "Superscript",
                                      "Subscript", "Outline", "Italic", "Shadow", "Redline", "Double underline",
                                      "Bold", "Strikeout", "Underline", "Small caps"};

// The attributes 4.x switches on and off, with their codes.
struct Wp4Attribute {
  const char* name;
  int on, off;
};
constexpr Wp4Attribute Wp4Attributes[] = {{"Redline", 0x90, 0x91}, {"Strikeout", 0x92, 0x93}, {"Underline", 0x94, 0x95},
                                          {"Bold", 0x9D, 0x9C},    {"Italic", 0xB2, 0xB3},    {"Shadow", 0xB4, 0xB5},
                                          {"Outline", 0xB6, 0xB7}};

// The name VARNELLE_SOUP_WITHOUT leaves an attribute out by.
const char* FormatOf(std::string_view attribute) {
  return attribute == "Redline" ? "redline" : attribute == "Small caps" ? "smallcaps" : "";
}

// One code of the notation: text, or the name between brackets.
struct Piece {
  bool code = false;
  std::string text;
};

std::vector<Piece> Pieces(std::string_view codes) {
  std::vector<Piece> pieces;
  while (!codes.empty()) {
    const bool code = codes.front() == '[';
    const std::size_t end = code ? codes.find(']') : codes.find('[');
    const std::size_t length = end == std::string_view::npos ? codes.size() : end + (code ? 1 : 0);
    pieces.push_back({code, std::string(codes.substr(code ? 1 : 0, code ? length - 2 : length))});
    codes.remove_prefix(length);
  }
  return pieces;
}

// The set and the character of "ExtChr 1,23"; false when the code is none.
bool ExtendedCharacter(const std::string& code, int& set, int& character) {
  return std::sscanf(code.c_str(), "ExtChr %d,%d", &set, &character) == 2;
}

// The number of the attribute that "Name on" or "Name off" switches, and whether on; -1 when none.
int AttributeNumber(const std::string& code, bool& on) {
  for (int n = 0; n < static_cast<int>(std::size(Attributes)); ++n) {
    const std::string name = Attributes[n];
    if (code == name + " on" || code == name + " off") {
      on = code.ends_with(" on");
      return n;
    }
  }
  return -1;
}

std::string Wp5Bytes(std::string_view codes) {
  Wp5Fixture doc;
  for (const Piece& piece : Pieces(codes)) {
    bool on = false;
    if (!piece.code) doc.Text(piece.text);
    else if (const int n = AttributeNumber(piece.text, on); n >= 0) doc.Fixed(on ? 0xC3 : 0xC4, {n});
    else if (piece.text == "HRt") doc.Code(0x0A);
    else if (piece.text == "SRt") doc.Code(0x0D);
    else if (piece.text == "HPg") doc.Code(0x0C);
    else if (piece.text == "HSpace") doc.Code(0xA0);
    else if (piece.text == "-") doc.Code(0xA9);
    else if (piece.text == "SHy") doc.Code(0xAC);
    else if (int set = 0, character = 0; ExtendedCharacter(piece.text, set, character)) doc.ExtChar(set, character);
    // A header on every page: seven bytes, the occurrence, ten bytes, the text.
    else if (piece.text.starts_with("Header:"))
      doc.Group(0xD5, 0, std::string(7, '\0') + '\x01' + std::string(10, '\0') + piece.text.substr(7));
    else ADD_FAILURE() << "no 5.x code [" << piece.text << "]";
  }
  return doc.Bytes();
}

std::string Wp6Bytes(std::string_view codes) {
  Wp6Fixture doc;
  for (const Piece& piece : Pieces(codes)) {
    bool on = false;
    if (!piece.code) doc.Words(piece.text);
    else if (const int n = AttributeNumber(piece.text, on); n >= 0) on ? doc.AttributeOn(n) : doc.AttributeOff(n);
    else if (piece.text == "HRt") doc.Code(0xCC);
    else if (piece.text == "SRt") doc.Code(0xCF);
    else if (piece.text == "HPg") doc.Code(0xC7);
    else if (piece.text == "HSpace") doc.Code(0x81);
    else if (piece.text == "-") doc.Code(0x84);
    else if (piece.text == "SHy") doc.Code(0x82);
    else if (int set = 0, character = 0; ExtendedCharacter(piece.text, set, character)) doc.ExtChar(set, character);
    else ADD_FAILURE() << "no 6.x code [" << piece.text << "]";
  }
  return doc.Bytes();
}

std::string Wp4Bytes(std::string_view codes) {
  Wp4Fixture doc;
  for (const Piece& piece : Pieces(codes)) {
    if (!piece.code) {
      doc.Text(piece.text);
      continue;
    }
    bool known = true;
    if (piece.text == "HRt") doc.Code(0x0A);
    else if (piece.text == "SRt") doc.Code(0x0D);
    else if (piece.text == "HPg") doc.Code(0x0C);
    else if (piece.text == "SupScript") doc.Code(0xBC);
    else if (piece.text == "SubScript") doc.Code(0xBD);
    else if (piece.text.starts_with("Ptr Cmnd:")) doc.Group(0xDF, std::string(1, '\0') + piece.text.substr(9));
    else known = false;
    for (const Wp4Attribute& attribute : Wp4Attributes) {
      if (piece.text == std::string(attribute.name) + " on") doc.Code(attribute.on), known = true;
      if (piece.text == std::string(attribute.name) + " off") doc.Code(attribute.off), known = true;
    }
    if (!known) ADD_FAILURE() << "no 4.x code [" << piece.text << "]";
  }
  return doc.Bytes();
}

// The text of the codes as the page sets it, a printer command's hidden words among it.
std::string TextOf(std::string_view codes) {
  std::string text;
  for (const Piece& piece : Pieces(codes))
    text += !piece.code ? piece.text : piece.text.starts_with("Ptr Cmnd:") ? piece.text.substr(9) : " ";
  return text;
}

std::string Convert(Generation generation, const std::string& codes) {
  switch (generation) {
    case Generation::Wp4: {
      Wp4Reader reader;
      return ConvertWithReader(reader, Wp4Bytes(codes)).latex;
    }
    case Generation::Wp5:
      return ConvertWp5(Wp5Bytes(codes)).latex;
    case Generation::Wp6:
      return ConvertWp6(Wp6Bytes(codes)).latex;
  }
  return "";
}

// Text that is no word of the check: TeX's special characters, quotes and dashes. No brackets,
// which the notation takes.
constexpr const char* Signs[] = {"$", "%", "&", "#", "_", "^", "~", "\\", "{", "}", "<", ">", "|", "\"", "'",
                                 "`", "-", "--", "?`", "a-b", "*", "@"};

// Codes of 5.x and 6.x that stand among words: a hard space, a hyphen, a soft hyphen, accented letters.
constexpr const char* Wp5Characters[] = {"[HSpace]", "[-]", "[SHy]", "[ExtChr 1,23]", "[ExtChr 1,65]", "[ExtChr 1,43]"};

Soup WpSoup(Generation generation, unsigned seed) {
  // The generations' soups differ for one seed.
  std::seed_seq mixed{seed, static_cast<unsigned>(generation)};
  std::mt19937 random(mixed);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  SoupWords words(random);
  Soup soup;
  soup.name = "seed " + std::to_string(seed);
  // A random attribute's code, switching it on or off; "" when the soup leaves it out.
  const auto attribute = [&](bool on) -> std::string {
    const std::string name = generation == Generation::Wp4 ? Wp4Attributes[pick(std::size(Wp4Attributes))].name
                                                           : Attributes[pick(std::size(Attributes))];
    if (!SoupMayHold(FormatOf(name))) return "";
    return "[" + name + (on ? " on]" : " off]");
  };
  std::string& codes = soup.document;
  for (int i = 0; i < 60; ++i) {
    const std::size_t choice = pick(100);
    if (choice < 35) {
      const std::size_t blanks = pick(4);
      codes += (blanks & 1 ? " " : "") + words.Shown(soup) + (blanks & 2 ? " " : "");
    } else if (choice < 40) {
      codes += Signs[pick(std::size(Signs))];
    } else if (choice < 43) {
      if (generation != Generation::Wp4) codes += Wp5Characters[pick(std::size(Wp5Characters))];
    } else if (choice < 65) {
      codes += attribute(true);
    } else if (choice < 85) {
      codes += attribute(false);
    } else if (choice < 95) {
      codes += "[HRt]";
    } else if (choice < 97) {
      codes += "[SRt]";
    } else if (choice < 98) {
      codes += "[HPg]";
    } else if (generation == Generation::Wp4) {
      if (choice == 98) codes += pick(2) == 0 ? "[SupScript]" : "[SubScript]";
      else if (SoupMayHold("hidden")) codes += "[Ptr Cmnd: " + words.Hidden(soup) + " ]";
    }
  }
  codes += "[HRt]";
  return soup;
}

void ExpectSoupsPass(Generation generation, unsigned last) {
  const SoupSeeds seeds = SoupSeedRange(1, last);
  std::vector<Soup> soups;
  for (unsigned seed = seeds.first; seed <= seeds.last; ++seed) {
    soups.push_back(WpSoup(generation, seed));
    soups.back().latex = Convert(generation, soups.back().document);
  }
  ExpectNoSoupFaults(soups, SoupFaults(soups));
}

TEST(WpSoupsTest, Wp5RandomAttributesCompileAndKeepTheirWords) {
  SKIP_WITHOUT_LATEX();
  ExpectSoupsPass(Generation::Wp5, 250);
}

TEST(WpSoupsTest, Wp6RandomAttributesCompileAndKeepTheirWords) {
  SKIP_WITHOUT_LATEX();
  ExpectSoupsPass(Generation::Wp6, 150);
}

TEST(WpSoupsTest, Wp4RandomAttributesCompileAndKeepTheirWords) {
  SKIP_WITHOUT_LATEX();
  ExpectSoupsPass(Generation::Wp4, 150);
}

// Documents that stopped LaTeX or lost their words once: the smallest of each fault, and a soup
// that found it.
TEST(WpSoupsTest, KeptSoupsCompileAndKeepTheirWords) {
  SKIP_WITHOUT_LATEX();
  const struct {
    const char* name;
    Generation generation;
    std::string codes;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  } cases[] = {
      {"redline across a paragraph's end", Generation::Wp5,
       "before [Redline on]changed one[HRt][HRt]changed two[Redline off] after[HRt]",
       {"before", "changed", "one", "two", "after"}, {}},
      {"small capitals in a superscript", Generation::Wp5,
       "x[Superscript on]a[Small caps on]b[Superscript off]c[Small caps off]d[HRt]", {"xabcd"}, {}},
      {"a header, then a hard return", Generation::Wp5, "[Header:head][HRt]text[HRt]", {"head", "text"}, {}},
      {"small capitals in a subscript of 6.x", Generation::Wp6,
       "x[Subscript on]a[Small caps on]b[Subscript off]c[Small caps off]d[HRt]", {"xabcd"}, {}},
      {"a printer command in underline", Generation::Wp4,
       "[Underline on]under [Ptr Cmnd:hidden] after[Underline off][HRt]", {"under", "after"}, {"hidden"}},
  };
  // Soups that failed, as the generator made them: their words are read back from the codes.
  const struct {
    const char* name;
    Generation generation;
    std::string codes;
  } kept[] = {
      {"5.x seed 207: redline across a paragraph's end", Generation::Wp5,
       R"(ornebm [Very large on][Fine off]yokgkg [Double underline off][Redline on])"
       R"( smwsns pexyye@ bdbgvt ykrkba pykvrr[SRt][HRt]oskosrmdduho[Bold off]xuteav [SRt]&[Strikeout off])"
       R"(hrcryt[Bold off]}vbhduh[Italic off]% pkcvhd [Fine off] rgepewpabubv~wetmtt  cguyvk [Bold off])"
       R"( xtdobs [HRt][Underline off]"[Large on] noamhy%[Strikeout on]pntmyw [HRt][Fine off][Redline on])"
       R"([Strikeout off][Extra large on]vsvatw  gddyye[Underline on][HRt][Bold on][Very large off])"
       R"(oyxygx [SRt][Subscript on][HRt][HRt])"},
      {"5.x seed 125: small capitals in a subscript", Generation::Wp5,
       R"([Small caps on] kkukmm yhecot[Bold off][SRt][Shadow off]# asyapm[Subscript on][Subscript on][HRt])"
       R"( gutewb xdowwa banacn_ aemmmm[Small caps off]txdpwr[Small caps on][Outline on])"
       R"( odewnu  vtayhg  oapcnd  tosgac'[SRt]uxcewrknbsyb [Very large on][HRt])"
       R"( oeoerw  bwmgxc  vhyhda xmogec [Strikeout off][HPg][Underline off]vnhwoyrrkagw| vvsvon [Italic off])"
       R"([HRt] cvagmc{[HRt]xmyyhy [Small off][Double underline off] gkybue [Outline on][Subscript off])"
       R"( wexvrs [Double underline off]gghhab # vubsan[SHy]pturhg [HRt])"},
      {"6.x seed 164: small capitals in a subscript", Generation::Wp6,
       R"([Outline off]|[Fine off][Double underline off][Underline on][Italic on][HRt]moncaw [Underline on])"
       R"([HRt][Subscript on][Large off][Small caps on][Extra large off][SRt] guuecc hoswpm kkmkst[HRt])"
       R"([Underline off][Superscript off]--[Bold off]rcgsvm[Subscript off][Shadow off][SRt])"
       R"($avspbx xhrbdu $[Large on] gydhatxmyuwkaxytay[HRt] pwnwxy [SRt]-[Small caps on])"
       R"(_noxgrm yntpsd [Fine on][Shadow on] sdctgm mxgerh[Shadow on]"xoyaxw_[Superscript on] mgxdkn [HRt])"
       R"([HRt]pdudcp[Very large off][Bold off][HRt])"},
      {"6.x seed 58: redline across a paragraph's end", Generation::Wp6,
       R"( tpkhyk [SRt][Shadow on] dumagn[Underline off][Redline on][Small off][Fine off][HRt])"
       R"(bkgkwx[Large off][Redline off]xhsucgdchhpm usneph puvtgo [Fine on][Underline off][Strikeout on])"
       R"(agdrsa[ExtChr 1,43]ytnamm evwywv [Strikeout off][SRt][Underline off][Extra large off])"
       R"(kntuor ogdhwhbomypx[Superscript off]oppdtd [HRt]edwecb [Small caps off][HRt])"
       R"( rmonxm  pgmpan koypvo [Outline off]rnwarx ?`hhbwop [Redline on])"
       R"( ubbxnh gxvbtk svkeswheykre ?`[Outline on][HRt][HRt]mtxumo[HRt][Fine on][Small on][HRt])"},
      {"4.x seed 121: a printer command in strike-out", Generation::Wp4,
       R"([Italic on]dygpne[SRt][Outline on]tuudna krmhcx [Shadow on][Bold off] gahbpg [Shadow on])"
       R"( bohtud muueek ebprpp [Shadow on]exyoeuttaawh  syuukkgpguua[Shadow off]~tvptya syugsk [Bold off])"
       R"([Redline off][HRt]cpganr # krhnmt  bekcwm meyhwx[HRt][HRt][Outline on]$[Shadow on][Outline off])"
       R"([Outline off][Strikeout on] shvsvg arouhk  tmguyk rgnphxbtwmry[HRt][HRt][Outline on][Italic off])"
       R"([Outline off][SRt][Ptr Cmnd: qzgrkg ][Redline on][HRt][HRt]_[Outline off][Shadow off][Redline off])"
       R"([Outline off][HRt])"},
  };
  std::vector<Soup> soups;
  for (const auto& c : cases) soups.push_back({c.name, c.codes, Convert(c.generation, c.codes), c.shown, c.hidden});
  for (const auto& c : kept) {
    Soup soup{c.name, c.codes, Convert(c.generation, c.codes), {}, {}};
    TakeSoupWords(soup, TextOf(c.codes));
    soups.push_back(std::move(soup));
  }
  // Each alone, as the document it was: see SoupFaults.
  ExpectNoSoupFaults(soups, SoupFaults(soups, 1));
}

}  // namespace
