#include "core/Captions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/TableFile.h"
#include "core/TextHandlers.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"

using namespace std::string_literals;

namespace {

using PutCaptionTest = FreshRunTest;

// A bound reader on a nested line after bold text.
struct Bound : BoundReader {
  Bound() {
    reader.LineEnvelope = Envelope::NestedLine;
    AttrPush(reader.Attributes, AttrBold);
    CharacterStr(reader, "x");
    NewLine(reader);
  }
};

// The records of a nested line, and of what is open on the next one: the bold text again after the
// caption, nothing after its label.
const std::string CaptionLine = "!s\xFF\xF0\x01\x0C"s;
const std::string LabelLine = "!s\xFF\xF0\x00"s;

TEST_F(PutCaptionTest, EachFormWithAndWithoutItsLabel) {
  struct Case {
    CaptionForm form;
    const char* label;  // what the label walk writes; none: the walk finds no label
    const char* written;
  } cases[] = {
      {CaptionForm::Float, nullptr, "\\caption{Map {\\bfseries one}}\n"},
      {CaptionForm::Float, "\\label{map}", "\\caption{Map {\\bfseries one}}\n\\label{map}\n"},
      {CaptionForm::Paragraph, nullptr, "\\par{Map {\\bfseries one}}\\par\n"},
      {CaptionForm::Paragraph, "\\label{map}", "\\par{Map {\\bfseries one}}\\par\n\\label{map}\n"},
      {CaptionForm::BesideFormula, nullptr, "\\qquad\\mbox{Map {\\bfseries one}}\n"},
      {CaptionForm::BesideFormula, "\\label{map}", "\\qquad\\mbox{Map {\\bfseries one}}\n\\label{map}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Bound b;
    DocumentReader& r = b.reader;
    const std::size_t textStart = b.Text().size(), recordsStart = b.Records().size();
    std::vector<Nesting> modes;
    CaptionWalk walk{[&] {
                       modes.push_back(r.NestingMode);
                       EXPECT_EQ(r.NestingDepth, 1);
                       CharacterStr(r, "Map ");
                       AttrPush(r.Attributes, AttrBold);
                       CharacterStr(r, "one");
                     },
                     [&] {
                       modes.push_back(r.NestingMode);
                       EXPECT_EQ(r.Attributes.count, 0);
                       if (c.label == nullptr) return false;
                       CharacterStr(r, c.label);
                       return true;
                     }};
    PutCaption(r, c.form, walk);
    EXPECT_EQ(b.Text().substr(textStart), c.written);
    EXPECT_EQ(b.Records().substr(recordsStart), c.label == nullptr ? CaptionLine : CaptionLine + LabelLine);
    EXPECT_EQ(modes, (std::vector<Nesting>{Nesting::Text, Nesting::Scan}));
    const std::vector<int> codes(r.Attributes.codes, r.Attributes.codes + r.Attributes.count);
    EXPECT_EQ(codes, std::vector<int>{AttrBold});
    EXPECT_EQ(r.NestingMode, Nesting::Main);
    EXPECT_EQ(r.NestingDepth, 0);
    EXPECT_EQ(r.LineEnvelope, Envelope::NestedLine);
    EXPECT_EQ(r.LineState, LineStatus::Empty);
  }
}

// A caption that begins with the document's own number keeps it; LaTeX adds none of its own.
TEST_F(PutCaptionTest, ACaptionWithItsOwnNumberIsNotNumberedAgain) {
  struct Case {
    CaptionForm form;
    const char* text;
    const char* written;
  } cases[] = {
      {CaptionForm::Float, "Figuur 7.1 Rainfall", "\\NumberedCaption{7.1}{Figuur 7.1 Rainfall}\n"},
      {CaptionForm::BesideFormula, "(7.1)", "\\FormulaTag{7.1}{(7.1)}\n"},
      {CaptionForm::Float, "Rainfall in 1996", "\\caption{Rainfall in 1996}\n"},
      // Under a box that does not float nothing numbers the caption.
      {CaptionForm::Paragraph, "Figure 2", "\\par{Figure 2}\\par\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Bound b;
    DocumentReader& r = b.reader;
    const std::size_t textStart = b.Text().size();
    PutCaption(r, c.form, {[&] { CharacterStr(r, c.text); }, {}});
    EXPECT_EQ(b.Text().substr(textStart), c.written);
  }
}

TEST(CaptionOwnNumberTest, TheNumberACaptionBeginsWith) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\selectlanguage{dutch}{\\itshape {\\bfseries Figuur 7.1} Interpolatie", "7.1"},
      {"{\\bfseries Figure} 12b: the map", "12b"},
      {"Fig. 3. A sketch", "3"},
      {"\\color[rgb]{1,0,0}Table 2-4", "2-4"},
      {"(7.1)", "7.1"},
      {"\\language=\\dutch (7.1)", "7.1"},
      {"7", "7"},
      // Not a number of the document's own.
      {"Rainfall 1996", ""},
      {"Map of 2 valleys", ""},
      {"Figure 2ab", ""},
      {"(7.1", ""},
      {"Figure", ""},
      {"", ""},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(CaptionOwnNumber(text), number) << text;
}

TEST_F(PutCaptionTest, FormatsWithoutLabelsAreNotScanned) {
  Bound b;
  DocumentReader& r = b.reader;
  const std::size_t textStart = b.Text().size();
  // The text walk leaves the caption's envelope behind, which the caption puts back.
  PutCaption(r, CaptionForm::Float, {[&] {
               CharacterStr(r, "Map");
               r.LineEnvelope = Envelope::Plain;
             },
                                     {}});
  EXPECT_EQ(b.Text().substr(textStart), "\\caption{Map}\n");
  EXPECT_EQ(r.LineEnvelope, Envelope::NestedLine);
}

}  // namespace
