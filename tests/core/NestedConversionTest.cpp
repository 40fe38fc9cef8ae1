// Nested conversions with readers of the test's own, registered under names that detection gives:
// what each way out tells the caller and leaves behind (the run's detection record, the nesting
// depth, the copies), the lines around a conversion, and documents that hold themselves again.
#include "core/NestedConversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/NestedText.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Signals.h"
#include "readers/ReaderList.h"
#include "readers/markup/MarkupChecks.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "tests/support/RunProgram.h"

namespace {

constexpr char Rtf[] = "{\\rtf1 embedded}";    // detected as "RTF"
constexpr char Mirror[] = "\xEF\xBB\xBFmirror";  // detected as "UTF8"

// What the probe reader saw of its run.
struct ProbeSight {
  bool ran = false;
  std::string record;  // the run's detection record
  int depth = -1;
  std::string input;  // from the cursor on
};
ProbeSight Seen;
bool ProbeBuildsPictures = true;

class ProbeReader : public DocumentReader {
 public:
  int ConvertFirstPass() override {
    Seen.ran = true;
    Seen.record = ThisRun().DetectedFormat.readerName;
    Seen.depth = NestingDepth;
    const std::span<const u8> rest = Input.Rest().Bytes();
    Seen.input.assign(rest.begin(), rest.end());
    std::fputs("probe", TextStream);
    return 7;
  }
};
std::unique_ptr<DocumentReader> NewProbe(const FormatInfo&) { return std::make_unique<ProbeReader>(); }

// A document whose embedded object is the document again, Copies times over, read in place or
// through a private copy. Every pass notes its depth, whether its copy was noted for removal, and
// what became of the conversions it asked for.
int Copies = 1;
bool ThroughCopies = false;
std::string CopyDir;
std::vector<int> PassDepths;
std::vector<NestedOutcome> Outcomes;
bool CopyUnnoted = false;

bool Noted(const char* name) {
  for (int slot = RunFileEmbedded; slot < RunFileSlotCount; ++slot) {
    const char* noted = NotedRunFile(static_cast<RunFileSlot>(slot));
    if (noted != nullptr && std::string(noted) == name) return true;
  }
  return false;
}

// Writes a private copy holding bytes; false when it cannot be made.
bool WriteCopy(NestedCopy& copy, const std::string& name, const std::string& bytes) {
  FILE* file = copy.Create(DynString(name.c_str()));
  if (file == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return std::fclose(file) == 0;
}

class MirrorReader : public DocumentReader {
 public:
  int ConvertFirstPass() override {
    PassDepths.push_back(ThisRun().NestedConversions.depth);
    const ByteView whole(Input.Bytes());
    for (int i = 0; i < Copies; ++i) {
      if (!ThroughCopies) {
        Outcomes.push_back(ConvertNested(*this, whole, {.shownName = "mirror"}).outcome);
        continue;
      }
      NestedCopy copy;
      FILE* file = copy.CreateUnique(DynString(CopyDir.c_str()), ".mirror");
      if (file == nullptr) {
        Outcomes.push_back(NestedOutcome::Failed);
        continue;
      }
      std::fwrite(whole.Bytes().data(), 1, whole.Size(), file);
      std::fclose(file);
      CopyUnnoted = CopyUnnoted || !Noted(copy.Name());
      Outcomes.push_back(ConvertNested(*this, copy, {.shownName = "mirror"}).outcome);
    }
    return 1;
  }
};
std::unique_ptr<DocumentReader> NewMirror(const FormatInfo&) { return std::make_unique<MirrorReader>(); }

class NestedConversionTest : public FreshRunTest {
 protected:
  // Before the fixture's own rows, which must be the newer ones.
  static void SetUpTestSuite() { RegisterAllReaders(); }

  void SetUp() override {
    FreshRunTest::SetUp();
    Seen = {};
    ProbeBuildsPictures = true;
    Copies = 1;
    ThroughCopies = false;
    PassDepths.clear();
    Outcomes.clear();
    CopyUnnoted = false;
    ThisRun().DetectedFormat.readerName = "outer";
    EditSettings().Verbosity = 0;
  }

  // Both registered for the test only.
  ReaderRegistration probe_{{"RTF", CheckRtf, NewProbe}};
  ReaderRegistration mirror_{{"UTF8", CheckUnicodeText, NewMirror}};
};

TEST_F(NestedConversionTest, EachWayOutTellsTheCallerAndPutsTheRunBack) {
  const FormatInfo forcedRtf = [] {
    FormatInfo record;
    record.readerName = "RTF";
    return record;
  }();
  const struct Case {
    const char* name;
    std::string bytes;
    NestedRequest request;
    int outerDepth;
    NestedOutcome outcome;
    std::string probeInput;  // what the probe read; empty: it did not run
  } cases[] = {
      {"detected", Rtf, {}, 3, NestedOutcome::Converted, Rtf},
      {"the caller's record", "plain words", {.record = &forcedRtf}, 0, NestedOutcome::Converted, "plain words"},
      {"nothing detected", "plain words", {}, 0, NestedOutcome::NothingDetected, ""},
      {"no reader", "%!PS-Adobe", {}, 0, NestedOutcome::NoReader, ""},
      {"a reader that cannot serve", Rtf, {.prepare = [](DocumentReader&) { return ProbeBuildsPictures; }}, 0,
       NestedOutcome::Failed, ""},
      {"at the depth limit", Rtf, {}, MaxNestedDepth, NestedOutcome::TooDeep, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ProbeBuildsPictures = c.outcome != NestedOutcome::Failed;
    BoundReader outer(c.bytes);
    outer.reader.NestingDepth = static_cast<u8>(c.outerDepth);
    const NestedResult result = ConvertNested(outer.reader, ByteView(c.bytes), c.request);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(Seen.input, c.probeInput);
    if (Seen.ran) {
      EXPECT_EQ(result.pass, 7);
      EXPECT_EQ(Seen.record, "RTF");
      EXPECT_EQ(Seen.depth, c.outerDepth + 1);
      EXPECT_EQ(outer.Text(), "probe");
    }
    EXPECT_STREQ(ThisRun().DetectedFormat.readerName, "outer");
    EXPECT_EQ(outer.reader.NestingDepth, c.outerDepth);
    EXPECT_EQ(ThisRun().NestedConversions.depth, 0);
    EXPECT_EQ(outer.Messages().find("nest too deep") != std::string::npos, c.outcome == NestedOutcome::TooDeep)
        << outer.Messages();
  }
}

TEST_F(NestedConversionTest, AConversionIsAnnouncedOnTheConsoleAndEndedInTheLog) {
  TempFile console;
  ThisRun().ConsoleStream = console.get();
  EditSettings().Verbosity = 1;
  BoundReader outer(Rtf);
  ConvertNested(outer.reader, ByteView(std::string_view(Rtf)), {.shownName = "obj.OLE"});
  EXPECT_EQ(console.Contents(), "[nested \"obj.OLE\" RTF] \n[continuing] ");
  EXPECT_EQ(outer.log.Contents(), "\n--End or nested file.--\n");
  // Nothing was converted: nothing to announce.
  BoundReader plain("plain words");
  ConvertNested(plain.reader, ByteView(std::string_view("plain words")), {.shownName = "obj.OLE"});
  EXPECT_EQ(plain.log.Contents(), "");
}

TEST_F(NestedConversionTest, APrivateCopyIsReadAndGoesWithItsOwner) {
  ScratchDir dir;
  BoundReader outer(Rtf);
  {
    NestedCopy copy;
    ASSERT_TRUE(WriteCopy(copy, dir / "object.OLE", Rtf));
    EXPECT_EQ(ConvertNested(outer.reader, copy, {}).outcome, NestedOutcome::Converted);
    EXPECT_EQ(Seen.input, Rtf);
  }
  EXPECT_TRUE(dir.Names().empty());
  // A copy that went missing cannot be read.
  NestedCopy gone;
  ASSERT_TRUE(WriteCopy(gone, dir / "gone.OLE", Rtf));
  unlink(gone.Name());
  EXPECT_EQ(ConvertNested(outer.reader, gone, {}).outcome, NestedOutcome::Failed);
}

// Copies of conversions inside each other: the inner one going must not make a fatal end or a
// signal forget the outer one.
TEST_F(NestedConversionTest, CopiesInsideEachOtherAreAllRemovedAtAFatalEnd) {
  ScratchDir dir;
  NestedCopy outer;
  ASSERT_TRUE(WriteCopy(outer, dir / "outer.OLE", Rtf));
  {
    NestedCopy inner;
    ASSERT_TRUE(WriteCopy(inner, dir / "inner.OLE", Rtf));
    EXPECT_TRUE(Noted(outer.Name()));
    EXPECT_TRUE(Noted(inner.Name()));
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"outer.OLE"});
  EXPECT_TRUE(Noted(outer.Name()));
  CloseRunFiles();
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(NestedConversionTest, ADocumentHoldingItselfStopsAtTheLimitAndSaysSoOnce) {
  ScratchDir dir;
  CopyDir = dir.Path() + "/";
  const struct Case {
    const char* name;
    int copies;
    bool throughCopies;
  } cases[] = {
      {"once, in place", 1, false},
      {"once, through copies", 1, true},
      // Each level holding it twice would be 2^8 conversions: the run's budget stops them first.
      {"twice at every level", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Copies = c.copies;
    ThroughCopies = c.throughCopies;
    BoundReader outer(Mirror);
    ConvertNested(outer.reader, ByteView(std::string_view(Mirror)), {});
    ASSERT_FALSE(PassDepths.empty());
    EXPECT_EQ(*std::max_element(PassDepths.begin(), PassDepths.end()), MaxNestedConversions);
    EXPECT_LE(PassDepths.size(), static_cast<std::size_t>(MaxNestedConversions));
    EXPECT_NE(std::find(Outcomes.begin(), Outcomes.end(), NestedOutcome::TooDeep), Outcomes.end());
    EXPECT_EQ(std::find(Outcomes.begin(), Outcomes.end(), NestedOutcome::Failed), Outcomes.end());
    const std::string messages = outer.Messages();
    const std::size_t warning = messages.find("nest too deep");
    EXPECT_NE(warning, std::string::npos);
    EXPECT_EQ(messages.find("nest too deep", warning + 1), std::string::npos) << messages;
    EXPECT_FALSE(CopyUnnoted);
    EXPECT_EQ(ThisRun().NestedConversions.depth, 0);
    EXPECT_TRUE(dir.Names().empty());
  }
}

}  // namespace
