// A header or footer on lines of its own, in each of the ways the readers' headers differ: the
// comment sign that ends a centred line before it, the attributes around it, the script inside and
// after it, and whether its lines count for the room the preamble gives the tallest.
#include "core/HeaderFooterText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/RunState.h"
#include "core/TextHandlerSupport.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "tests/support/PackageStates.h"

namespace {

using HeaderFooterTextTest = FreshRunTest;
using Options = HeaderFooterText::Options;
using CentredLineEnd = HeaderFooterText::CentredLineEnd;
using OuterAttributes = HeaderFooterText::OuterAttributes;
using ScriptInside = HeaderFooterText::ScriptInside;

TEST_F(HeaderFooterTextTest, OptionsOnLinesOfTheirOwn) {
  struct Case {
    const char* name;
    Options options;
    LineStatus before;
    const char* text;
    bool commentLineMarked;  // the table file marks the "%" line a structural one
    u8 scriptInside;
    u8 scriptAfter;          // the header's text ended in Hebrew
    int tallestHeader;
  };
  const Case cases[] = {
      {"the default", {}, LineStatus::HasText, "{\\bfseries x\n}\\headtext{\\allpages}{\ny\n}\n", false,
       ScriptCyrillic, ScriptCyrillic, 1},
      {"lines uncounted", {.lines = HeaderLines::Uncounted}, LineStatus::HasText,
       "{\\bfseries x\n}\\headtext{\\allpages}{\ny\n}\n", false, ScriptCyrillic, ScriptCyrillic, 0},
      {"centred line ended by a comment", {}, LineStatus::AfterCentring,
       "{\\bfseries x%\n}\\headtext{\\allpages}{\ny\n}\n", false, ScriptCyrillic, ScriptCyrillic, 1},
      {"centred line ended by a structural line", {.centredLineEnd = CentredLineEnd::StructuralLine},
       LineStatus::AfterCentring, "{\\bfseries x%\n}\\headtext{\\allpages}{\ny\n}\n", true, ScriptCyrillic,
       ScriptCyrillic, 1},
      {"attributes left open around it", {.outerAttributes = OuterAttributes::LeftOpen}, LineStatus::HasText,
       "{\\bfseries x\n\\headtext{\\allpages}{\ny\n}\n", false, ScriptCyrillic, ScriptCyrillic, 1},
      {"Latin inside", {.script = ScriptInside::Latin}, LineStatus::HasText,
       "{\\bfseries x\n}\\headtext{\\allpages}{\ny\n}\n", false, ScriptLatin, ScriptCyrillic, 1},
      {"script carried out", {.script = ScriptInside::Carried}, LineStatus::HasText,
       "{\\bfseries x\n}\\headtext{\\allpages}{\ny\n}\n", false, ScriptCyrillic, ScriptHebrew, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun();
    ThisRun().AttributeTablePtr = AttributeTable2e.data();
    ThisRun().PackageFlags[PackageFancyhdr] = Refused;
    BoundReader bound;
    DocumentReader& reader = bound.reader;
    AttrPush(reader.Attributes, AttrBold);
    bound.OpenAttributes();
    PutText(reader, "x");
    reader.LineState = c.before;
    reader.CurrentScript = ScriptCyrillic;
    const std::string recordsBefore = bound.Records();
    {
      HeaderFooterText header(reader, HeaderA, OccurrenceAll, c.options);
      EXPECT_EQ(reader.Attributes.count, 0);
      EXPECT_EQ(reader.CurrentScript, c.scriptInside);
      PutText(reader, "y");
      reader.LineState = LineStatus::HasText;
      reader.CurrentScript = ScriptHebrew;
    }
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(bound.Records().substr(recordsBefore.size()).front() == '%', c.commentLineMarked);
    EXPECT_EQ(reader.Attributes.count, 1);
    EXPECT_EQ(reader.CurrentScript, c.scriptAfter);
    EXPECT_EQ(ThisRun().TallestHeader, c.tallestHeader);
  }
}

}  // namespace
