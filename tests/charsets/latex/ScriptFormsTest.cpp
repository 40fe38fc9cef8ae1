// The forms of the Hebrew, Cyrillic, Georgian and Arabic letters under each kind of condition: the
// scripts' packages, amssymb, the script of the text around the letter, the Cyrillic output code
// pages and -rus-yo.
#include <gtest/gtest.h>

#include <string>

#include "charsets/latex/CharForms.h"
#include "core/DocumentReader.h"
#include "charsets/InternalChar.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

// Makes the reader concrete so the fixture can hold one. The tests never run a pass through it;
// they set its CurrentScript and WantedScript, call ScriptCharForm and read WantedScript back.
class TestReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};

// What a conversion starts from. Every package may be used unless a case refuses it.
struct Conditions {
  // Zero means that no output code page was chosen, so a Russian letter gets its transliteration
  // and not a byte. The cases name these members with designated initializers, which C++ accepts
  // only in declaration order, so moving a member can stop the table from compiling.
  u16 codePage = 0;
  // The script of the text so far and the script asked for next are separate inputs. Alef looks at
  // the first, while the Hebrew | ' " look at the second, so a Hebrew currentScript alone still
  // gives a plain "|".
  u8 currentScript = ScriptLatin;
  u8 wantedScript = ScriptLatin;
  PackageState cyrillic = WhenNeeded;
  PackageState cjhebrew = WhenNeeded;
  PackageState mxedruli = WhenNeeded;
  PackageState arabtex = WhenNeeded;
  PackageState amssymb = WhenNeeded;
  // With this default Yo and yo have bytes of their own in a Cyrillic code page, such as 0xA8 and
  // 0xB8 in 1251. The test that wants a different byte for each Russian letter relies on it.
  RussianYoForm rusYo = RussianYoForm::OwnByte;
};

// One conversion and what it must leave behind. Besides the text, a form can change two things:
// the script the reader wants and the state of amssymb, so both are spelled out even where they
// must stay as given.
struct Case {
  const char* what;
  u16 code;
  Conditions given;
  const char* expected;  // null: unconverted
  u8 wantedScript;       // afterwards
  PackageState amssymb;  // afterwards
};

// Values for OutputCodePage like 866 and 1251, which the cases write out as they are. Koi8R counts
// as a Cyrillic output page and Latin1 does not, so A is the byte 0xE1 in the first and the
// transliteration in the second.
constexpr u16 Koi8R = 8;
constexpr u16 Latin1 = 1;

class ScriptFormsTest : public ::testing::Test {
 protected:
  // Convert writes RusYo into the settings that all tests of the process share. Resetting on both
  // sides keeps a value from an earlier test out and this test's last value in.
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }

  // Sets every input again before each call, because a conversion changes some of them: bet turns
  // amssymb from WhenNeeded into Used, and a letter may leave WantedScript on its own script.
  // Without this a row would depend on the rows before it. No test holds the returned pointer past
  // the next call.
  const char* Convert(u16 code, const Conditions& given) {
    ThisRun().OutputCodePage = given.codePage;
    ThisRun().PackageFlags[PackageCyrillic] = given.cyrillic;
    ThisRun().PackageFlags[PackageCjHebrew] = given.cjhebrew;
    ThisRun().PackageFlags[PackageMxedruli] = given.mxedruli;
    ThisRun().PackageFlags[PackageArabTex] = given.arabtex;
    ThisRun().PackageFlags[PackageAmsSymb] = given.amssymb;
    EditSettings().RusYo = given.rusYo;
    reader.CurrentScript = given.currentScript;
    reader.WantedScript = given.wantedScript;
    return ScriptCharForm(code, reader);
  }

  // The scripts' packages are marked when the text writer opens the script, never here.
  static void ExpectScriptPackagesUntouched(const Conditions& given, const std::string& what) {
    // The states are compared with what was given, not with a fixed value, so the check also
    // covers a package that started as Refused.
    EXPECT_EQ(ThisRun().PackageFlags[PackageCyrillic], given.cyrillic) << what;
    EXPECT_EQ(ThisRun().PackageFlags[PackageCjHebrew], given.cjhebrew) << what;
    EXPECT_EQ(ThisRun().PackageFlags[PackageMxedruli], given.mxedruli) << what;
    EXPECT_EQ(ThisRun().PackageFlags[PackageArabTex], given.arabtex) << what;
  }

  // One reader serves all conversions of a test; Convert puts back the two fields that matter
  // between them.
  TestReader reader;
};

// Turns a result into something EXPECT_EQ can compare by content and print. Bare const char*
// values would be compared by address, and a std::string may not be built from null. The quotes
// keep a real text apart from the mark for null.
std::string Shown(const char* text) { return text == nullptr ? "(unconverted)" : '"' + std::string(text) + '"'; }

TEST_F(ScriptFormsTest, Cases) {
  // KOI8-R has its small letters below its capitals, so without the diaeresis Yo is 0xE5 and yo
  // 0xC5, while in 1251 Yo is 0xC5 and yo 0xE5. With TexDiaeresis the same byte follows \". Each
  // \x byte ends its literal, since a hex escape would swallow any hex digits after it.
  const Case cases[] = {
      // Alef is a letter only in Hebrew text, and never asks for Hebrew itself.
      {"alef in Latin text", 0x317, {}, "$\\aleph$", ScriptLatin, WhenNeeded},
      {"alef needs no amssymb", 0x317, {.amssymb = Refused}, "$\\aleph$", ScriptLatin, Refused},
      {"alef with cjhebrew refused", 0x317, {.cjhebrew = Refused}, "$\\aleph$", ScriptLatin, WhenNeeded},
      {"alef in Hebrew text", 0x317, {.currentScript = ScriptHebrew}, "'", ScriptLatin, WhenNeeded},

      // Bet, gimel, dalet: amssymb's symbols outside Hebrew text, the letters inside it.
      {"bet, amssymb usable", 0x318, {}, "$\\beth$", ScriptLatin, Used},
      {"bet, amssymb in use", 0x318, {.amssymb = Used}, "$\\beth$", ScriptLatin, Used},
      {"bet, amssymb refused", 0x318, {.amssymb = Refused}, "b", ScriptHebrew, Refused},
      {"bet, no amssymb, no cjhebrew", 0x318, {.cjhebrew = Refused, .amssymb = Refused}, "b", ScriptLatin, Refused},
      {"gimel in Latin text", 0x319, {}, "$\\gimel$", ScriptLatin, Used},
      {"dalet in Latin text", 0x31A, {}, "$\\daleth$", ScriptLatin, Used},
      {"gimel in Hebrew text leaves amssymb", 0x319, {.currentScript = ScriptHebrew}, "g", ScriptHebrew, WhenNeeded},
      {"dalet, Hebrew, no cjhebrew",
       0x31A,
       {.currentScript = ScriptHebrew, .cjhebrew = Refused},
       "d",
       ScriptLatin,
       WhenNeeded},

      // The Hebrew uses of | ' " depend on the script asked for, not on the text so far.
      {"Hebrew | in Latin text", 0x334, {}, "|", ScriptLatin, WhenNeeded},
      {"Hebrew | after Hebrew text", 0x334, {.currentScript = ScriptHebrew}, "|", ScriptLatin, WhenNeeded},
      {"Hebrew | in Hebrew", 0x334, {.wantedScript = ScriptHebrew}, "\\textrm{|}", ScriptHebrew, WhenNeeded},
      {"Hebrew ' in Latin text", 0x336, {}, "'", ScriptLatin, WhenNeeded},
      {"Hebrew ' in Hebrew", 0x336, {.wantedScript = ScriptHebrew}, "\\textrm{'}", ScriptHebrew, WhenNeeded},
      {"Hebrew \" in Latin text", 0x337, {}, "\"", ScriptLatin, WhenNeeded},
      {"Hebrew \" in Hebrew", 0x337, {.wantedScript = ScriptHebrew}, "\\textrm{\"}", ScriptHebrew, WhenNeeded},
      {"Hebrew | with cjhebrew refused", 0x334, {.cjhebrew = Refused}, "|", ScriptLatin, WhenNeeded},

      // The other Hebrew letters: the transliteration, asking for Hebrew unless cjhebrew is refused.
      {"he", 0x31B, {}, "h", ScriptHebrew, WhenNeeded},
      {"shin", 0x330, {}, "+s", ScriptHebrew, WhenNeeded},
      {"shin with cjhebrew refused", 0x330, {.cjhebrew = Refused}, "+s", ScriptLatin, WhenNeeded},
      {"maqaf", 0x333, {}, "--", ScriptHebrew, WhenNeeded},
      {"sof pasuq", 0x338, {}, ":", ScriptHebrew, WhenNeeded},
      {"final kaf with dagesh and qamats", 0x35B, {}, "K*A", ScriptHebrew, WhenNeeded},
      {"last Hebrew code", 0x364, {}, "t*", ScriptHebrew, WhenNeeded},

      // Cyrillic: the transliteration, or unconverted without the cyrillic package.
      {"first Cyrillic code", 0x365, {}, "A", ScriptCyrillic, WhenNeeded},
      {"De", 0x36D, {}, "D", ScriptCyrillic, WhenNeeded},
      {"De with cyrillic refused", 0x36D, {.cyrillic = Refused}, nullptr, ScriptLatin, WhenNeeded},
      {"Short I", 0x379, {}, "{\\rm \\v{\\cyr I}}", ScriptCyrillic, WhenNeeded},
      {"hard sign", 0x39C, {}, "\\cdprime ", ScriptCyrillic, WhenNeeded},
      {"E", 0x3A1, {}, "{\\char3}", ScriptCyrillic, WhenNeeded},
      {"ya", 0x3A6, {}, "ya", ScriptCyrillic, WhenNeeded},
      {"first further letter", 0x3A7, {}, "\\Dbar ", ScriptCyrillic, WhenNeeded},
      {"i with diaeresis", 0x3B2, {}, "\\\"{\\i}", ScriptCyrillic, WhenNeeded},
      {"0x3C7 has no form", 0x3C7, {}, nullptr, ScriptLatin, WhenNeeded},
      {"0x3C8 has no form", 0x3C8, {}, nullptr, ScriptLatin, WhenNeeded},
      {"0x3C7 has no form in 1251 either", 0x3C7, {.codePage = 1251}, nullptr, ScriptLatin, WhenNeeded},
      {"first stressed vowel", 0x3C9, {}, "\\'A", ScriptCyrillic, WhenNeeded},
      {"stressed yo", 0x3DE, {}, "\\`{\\char101}", ScriptCyrillic, WhenNeeded},
      {"last stressed vowel", 0x3EE, {}, "\\`{\\char31}", ScriptCyrillic, WhenNeeded},
      {"acute alone", 0x3EF, {}, "\\'{}", ScriptCyrillic, WhenNeeded},
      {"last Cyrillic code", 0x3F6, {}, "\\'k", ScriptCyrillic, WhenNeeded},
      {"last Cyrillic code, cyrillic refused", 0x3F6, {.cyrillic = Refused}, nullptr, ScriptLatin, WhenNeeded},

      // The Russian alphabet in a Cyrillic output code page is the page's byte, whatever the package.
      {"A in 866", 0x365, {.codePage = 866}, "\x80", ScriptLatin, WhenNeeded},
      {"A in 1251", 0x365, {.codePage = 1251}, "\xC0", ScriptLatin, WhenNeeded},
      {"A in KOI8-R", 0x365, {.codePage = Koi8R}, "\xE1", ScriptLatin, WhenNeeded},
      {"De in 1251", 0x36D, {.codePage = 1251}, "\xC4", ScriptLatin, WhenNeeded},
      {"De in 1251, cyrillic refused", 0x36D, {.codePage = 1251, .cyrillic = Refused}, "\xC4", ScriptLatin, WhenNeeded},
      {"ya in 866", 0x3A6, {.codePage = 866}, "\xEF", ScriptLatin, WhenNeeded},
      {"ya in KOI8-R", 0x3A6, {.codePage = Koi8R}, "\xD1", ScriptLatin, WhenNeeded},
      {"A in ISO 8859-1", 0x365, {.codePage = Latin1}, "A", ScriptCyrillic, WhenNeeded},
      {"A with UTF-8 output: no per-code byte", 0x365, {.codePage = OutputUtf8}, "A", ScriptCyrillic, WhenNeeded},
      {"first non-Russian code in 1251", 0x3A7, {.codePage = 1251}, "\\Dbar ", ScriptCyrillic, WhenNeeded},
      {"a Serbian letter that 1251 has is not Russian",
       0x3B9,
       {.codePage = 1251},
       "{\\char7}",
       ScriptCyrillic,
       WhenNeeded},
      {"Serbian letter, 1251, no cyrillic",
       0x3B9,
       {.codePage = 1251, .cyrillic = Refused},
       nullptr,
       ScriptLatin,
       WhenNeeded},

      // Yo and yo: -rus-yo in the Cyrillic output code pages, the diaeresis accent elsewhere.
      {"Yo", 0x371, {}, "\\\"E", ScriptCyrillic, WhenNeeded},
      {"yo", 0x372, {}, "\\\"e", ScriptCyrillic, WhenNeeded},
      {"yo, rus-yo no, no code page",
       0x372,
       {.rusYo = RussianYoForm::WithoutDiaeresis},
       "\\\"e",
       ScriptCyrillic,
       WhenNeeded},
      {"yo, rus-yo TeX, no code page",
       0x372,
       {.rusYo = RussianYoForm::TexDiaeresis},
       "\\\"e",
       ScriptCyrillic,
       WhenNeeded},
      {"Yo, rus-yo TeX, ISO 8859-1",
       0x371,
       {.codePage = Latin1, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"E",
       ScriptCyrillic,
       WhenNeeded},
      {"yo with cyrillic refused", 0x372, {.cyrillic = Refused}, nullptr, ScriptLatin, WhenNeeded},
      {"Yo in 1251", 0x371, {.codePage = 1251}, "\xA8", ScriptLatin, WhenNeeded},
      {"yo in 1251", 0x372, {.codePage = 1251}, "\xB8", ScriptLatin, WhenNeeded},
      {"Yo in 1251, rus-yo no",
       0x371,
       {.codePage = 1251, .rusYo = RussianYoForm::WithoutDiaeresis},
       "\xC5",
       ScriptLatin,
       WhenNeeded},
      {"yo in 1251, rus-yo no",
       0x372,
       {.codePage = 1251, .rusYo = RussianYoForm::WithoutDiaeresis},
       "\xE5",
       ScriptLatin,
       WhenNeeded},
      {"Yo in 1251, rus-yo TeX",
       0x371,
       {.codePage = 1251, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\xC5",
       ScriptLatin,
       WhenNeeded},
      {"yo in 1251, rus-yo TeX",
       0x372,
       {.codePage = 1251, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\xE5",
       ScriptLatin,
       WhenNeeded},
      {"Yo in 866", 0x371, {.codePage = 866}, "\xF0", ScriptLatin, WhenNeeded},
      {"yo in 866", 0x372, {.codePage = 866}, "\xF1", ScriptLatin, WhenNeeded},
      {"Yo in 866, rus-yo no",
       0x371,
       {.codePage = 866, .rusYo = RussianYoForm::WithoutDiaeresis},
       "\x85",
       ScriptLatin,
       WhenNeeded},
      {"yo in 866, rus-yo no",
       0x372,
       {.codePage = 866, .rusYo = RussianYoForm::WithoutDiaeresis},
       "\xA5",
       ScriptLatin,
       WhenNeeded},
      {"Yo in 866, rus-yo TeX",
       0x371,
       {.codePage = 866, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\x85",
       ScriptLatin,
       WhenNeeded},
      {"yo in 866, rus-yo TeX",
       0x372,
       {.codePage = 866, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\xA5",
       ScriptLatin,
       WhenNeeded},
      {"Yo in KOI8-R", 0x371, {.codePage = Koi8R}, "\xB3", ScriptLatin, WhenNeeded},
      {"yo in KOI8-R", 0x372, {.codePage = Koi8R}, "\xA3", ScriptLatin, WhenNeeded},
      {"Yo in KOI8-R, rus-yo no",
       0x371,
       {.codePage = Koi8R, .rusYo = RussianYoForm::WithoutDiaeresis},
       "\xE5",
       ScriptLatin,
       WhenNeeded},
      {"yo in KOI8-R, rus-yo no",
       0x372,
       {.codePage = Koi8R, .rusYo = RussianYoForm::WithoutDiaeresis},
       "\xC5",
       ScriptLatin,
       WhenNeeded},
      {"Yo in KOI8-R, rus-yo TeX",
       0x371,
       {.codePage = Koi8R, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\xE5",
       ScriptLatin,
       WhenNeeded},
      {"yo in KOI8-R, rus-yo TeX",
       0x372,
       {.codePage = Koi8R, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\xC5",
       ScriptLatin,
       WhenNeeded},
      {"yo, TeX, no cyrillic",
       0x372,
       {.codePage = Koi8R, .cyrillic = Refused, .rusYo = RussianYoForm::TexDiaeresis},
       "\\\"\xC5",
       ScriptLatin,
       WhenNeeded},

      // Georgian and Arabic: the transliteration, or unconverted without their package.
      {"first Georgian code", 0x3F7, {}, "a", ScriptGeorgian, WhenNeeded},
      {"Georgian he", 0x3FE, {}, "e0", ScriptGeorgian, WhenNeeded},
      {"Georgian shin", 0x40F, {}, "+s", ScriptGeorgian, WhenNeeded},
      {"last Georgian code", 0x41D, {}, "f", ScriptGeorgian, WhenNeeded},
      {"Georgian with mxedruli refused", 0x3F7, {.mxedruli = Refused}, nullptr, ScriptLatin, WhenNeeded},
      {"first Arabic code", 0x41E, {}, "A", ScriptArabic, WhenNeeded},
      {"Arabic sheen", 0x42B, {}, "^s", ScriptArabic, WhenNeeded},
      {"Arabic hamza on ya", 0x444, {}, "H-i", ScriptArabic, WhenNeeded},
      {"Arabic percent, unescaped", 0x44F, {}, "%", ScriptArabic, WhenNeeded},
      {"Arabic with arabtex refused", 0x44F, {.arabtex = Refused}, nullptr, ScriptLatin, WhenNeeded},
  };
  for (const Case& c : cases) {
    // The code is printed in decimal, so alef, 0x317 in the table, appears as code 791 in a
    // failure.
    const std::string what = std::string(c.what) + " (code " + std::to_string(c.code) + ")";
    const char* result = Convert(c.code, c.given);
    EXPECT_EQ(Shown(result), Shown(c.expected)) << what;
    // Checked for unconverted letters too: a null result must leave the wanted script as it was
    // given.
    EXPECT_EQ(reader.WantedScript, c.wantedScript) << what;
    EXPECT_EQ(ThisRun().PackageFlags[PackageAmsSymb], c.amssymb) << what;
    ExpectScriptPackagesUntouched(c.given, what);
  }
}

// The block a letter belongs to decides the script it asks for and the package that must be usable.
struct Block {
  // Both ends belong to the block, so loops over it run with <=.
  InternalChar first, last;
  Script script;
  Package package;
};
// Each block ends one code before the next begins, so the four cover everything from
// FirstHebrewChar up to FirstFixedTextChar without gap or overlap. Hebrew ends at 0x364, for
// example, and Cyrillic starts at 0x365. Each package occurs once, which the refusal test needs.
const Block Blocks[] = {
    {FirstHebrewChar, FirstCyrillicChar - 1, ScriptHebrew, PackageCjHebrew},
    {FirstCyrillicChar, FirstGeorgianChar - 1, ScriptCyrillic, PackageCyrillic},
    {FirstGeorgianChar, FirstArabicChar - 1, ScriptGeorgian, PackageMxedruli},
    {FirstArabicChar, FirstFixedTextChar - 1, ScriptArabic, PackageArabTex},
};

// Alef and the Hebrew | ' " leave WantedScript alone. In Latin text they come out as $\aleph$ and
// the plain characters, which need no Hebrew around them.
bool NeverAsksForHebrew(u16 code) { return code == 0x317 || code == 0x334 || code == 0x336 || code == 0x337; }

TEST_F(ScriptFormsTest, EveryLetterAsksForItsScript) {
  for (const Block& block : Blocks) {
    for (u16 code = block.first; code <= block.last; ++code) {
      // Were amssymb usable, bet, gimel and dalet would become math symbols and not ask for
      // Hebrew: 0x318 gives $\beth$ and stays Latin. Refusing it makes them "b", "g" and "d",
      // which follow the rule of their block.
      const Conditions given{.amssymb = Refused};
      const char* result = Convert(code, given);
      // These two codes lie inside the Cyrillic block but have no form, even with its package
      // usable. They must therefore be null and ask for nothing, and the checks below do not apply
      // to them.
      if (code == 0x3C7 || code == 0x3C8) {
        EXPECT_EQ(result, nullptr) << code;
        EXPECT_EQ(reader.WantedScript, ScriptLatin) << code;
        continue;
      }
      // An assertion that ends the test, because the next line reads through the pointer.
      ASSERT_NE(result, nullptr) << code;
      // An empty text would drop the letter without a trace, whereas null tells the caller that
      // there is no form.
      EXPECT_NE(*result, '\0') << code;
      EXPECT_EQ(reader.WantedScript, NeverAsksForHebrew(code) ? ScriptLatin : block.script) << code;
      ExpectScriptPackagesUntouched(given, std::to_string(code));
    }
  }
}

// Refuses one package at a time and converts the letters of all four blocks, sixteen pairs in
// total. Only where the letter's block is also the refused one may the outcome change.
TEST_F(ScriptFormsTest, RefusedPackageStopsOnlyItsScript) {
  for (const Block& refused : Blocks) {
    for (const Block& block : Blocks) {
      for (u16 code = block.first; code <= block.last; ++code) {
        // These are null whatever is refused, so they would fail the check for the blocks whose
        // package is still usable.
        if (code == 0x3C7 || code == 0x3C8) continue;
        // With amssymb refused too, bet, gimel and dalet are transliterated like the other
        // letters. Their staying in Latin is then due to the refusal of cjhebrew and not to a math
        // symbol.
        Conditions given{.amssymb = Refused};
        if (refused.package == PackageCjHebrew) given.cjhebrew = Refused;
        if (refused.package == PackageCyrillic) given.cyrillic = Refused;
        if (refused.package == PackageMxedruli) given.mxedruli = Refused;
        if (refused.package == PackageArabTex) given.arabtex = Refused;
        const std::string what = std::to_string(code) + " with package " + std::to_string(refused.package) + " refused";
        const char* result = Convert(code, given);
        // Compares addresses to tell whether both loops stand on the same element. That works only
        // because both loop variables are references into Blocks; with a copy in either loop the
        // addresses would differ each time and the refused block would never get its own checks.
        if (&block != &refused) {
          EXPECT_NE(result, nullptr) << what;
        } else if (block.script == ScriptHebrew) {
          // Hebrew stays as its transliteration, in the text's own script.
          EXPECT_NE(result, nullptr) << what;
          EXPECT_EQ(reader.WantedScript, ScriptLatin) << what;
        } else {
          // Cyrillic, Georgian and Arabic have no fallback: the letter stays unconverted. It must
          // not ask for its script either, as that request would name a script whose package is
          // refused.
          EXPECT_EQ(result, nullptr) << what;
          EXPECT_EQ(reader.WantedScript, ScriptLatin) << what;
        }
      }
    }
  }
}

// Only bet, gimel and dalet may mark amssymb, and only outside Hebrew text.
TEST_F(ScriptFormsTest, OnlyBetGimelDaletMarkAmssymb) {
  // Runs through all four blocks, including the two codes without a form, which must not mark
  // amssymb either.
  for (u16 code = FirstHebrewChar; code < FirstFixedTextChar; ++code) {
    Convert(code, {});
    const bool mathLetter = code >= 0x318 && code <= 0x31A;
    EXPECT_EQ(ThisRun().PackageFlags[PackageAmsSymb], mathLetter ? Used : WhenNeeded) << code;
    // Convert sets amssymb back to WhenNeeded first, so the Used that bet left in the call above
    // cannot hide or fake a result here.
    Convert(code, {.currentScript = ScriptHebrew});
    EXPECT_EQ(ThisRun().PackageFlags[PackageAmsSymb], WhenNeeded) << code;
  }
}

// In a Cyrillic code page each Russian letter has a byte of its own, none of them ASCII.
TEST_F(ScriptFormsTest, RussianAlphabetIsOneByteInCyrillicCodePages) {
  // The elements of a braced list must share one type for the loop to deduce it. Koi8R is a u16,
  // so the plain numbers are made u16 as well.
  for (const u16 page : {u16{866}, u16{1251}, Koi8R}) {
    // Starts empty for each page, since a byte may stand for different letters in different pages:
    // 0xC0 is A in 1251 and yu in KOI8-R.
    bool seen[256] = {};
    // From 0x365 to 0x3A6 there are 66 codes, the 33 Russian letters in both cases, with Yo and yo
    // among them.
    for (u16 code = FirstCyrillicChar; code <= 0x3A6; ++code) {
      // Refusing cyrillic shows that the byte does not depend on the package. RusYo keeps its
      // default; with WithoutDiaeresis yo would share 0xE5 with e in 1251 and count as seen twice.
      const char* result = Convert(code, {.codePage = page, .cyrillic = Refused});
      ASSERT_NE(result, nullptr) << page << " " << code;
      ASSERT_EQ(std::string(result).size(), 1u) << page << " " << code;
      // A plain char may be signed, and 0xC0 would then be -64, which fails the comparison with
      // 0x80 and is no index into seen. The cast gives 192.
      const u8 byte = static_cast<u8>(result[0]);
      EXPECT_GE(byte, 0x80) << page << " " << code;
      EXPECT_FALSE(seen[byte]) << page << " " << code;
      seen[byte] = true;
      EXPECT_EQ(reader.WantedScript, ScriptLatin) << page << " " << code;
    }
  }
}

}  // namespace
