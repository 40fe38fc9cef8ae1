// The corpus metafiles drawn as independent renderers draw them: our figure, rendered by Ghostscript,
// against the LibreOffice thumbnail of refs/ (tools/make_picture_refs.sh), on the files where
// LibreOffice and Inkscape agree with each other. Text is drawn on both sides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/pictures/metafile/MetafileRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FreshRun.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

// The renderers agree this closely on the files we are held to.
constexpr double ReferencesAgree = 0.10;
constexpr double LargestRmse = 0.15;
constexpr double LargestAspectLog = 0.03;

// Files where we are not held to the references, and why.
struct Known {
  const char* name;
  bool rmse;    // the thumbnails are compared
  bool aspect;  // the aspects are compared
  const char* reason;
};
constexpr Known KnownDifferences[] = {
    {"tika-testWMF.wmf", true, false,
     "one bitmap of 20 rows of text: the references smooth its edges by a part of a pixel, 7% of its height"},
    {"tika-testEMF.emf", true, false, "the same bitmap as tika-testWMF.wmf"},
};

const Known* KnownDifference(const std::string& name) {
  for (const Known& known : KnownDifferences)
    if (name == known.name) return &known;
  return nullptr;
}

bool HaveRenderers() { return std::system("gs -v >/dev/null 2>&1 && compare -version >/dev/null 2>&1") == 0; }

class MetafileFidelityTest : public FreshRunTest {};

TEST_F(MetafileFidelityTest, FiguresLookLikeTheReferenceRenderings) {
  const std::string refs = std::string(VARNELLE_SOURCE) + "/tests/pictures/metafile/refs/";
  std::ifstream table(refs + "references.tsv");
  if (!table || !HaveRenderers()) GTEST_SKIP() << "no references or no gs and ImageMagick";
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name, aspect;
    double agreement = 1;
    fields >> name >> aspect >> agreement;
    if (agreement > ReferencesAgree) continue;
    SCOPED_TRACE(name);
    const bool wmf = name.size() > 4 && (name.ends_with(".wmf") || name.ends_with(".WMF"));
    const std::string bytes = ReadWholeFile(CorpusDir() + (wmf ? "/wmf/" : "/emf/") + name);
    if (bytes.empty()) GTEST_SKIP() << "no corpus";
    const MetafileRun run = wmf ? RunWmf(bytes) : RunEmf(bytes);
    ASSERT_FALSE(run.eps.empty());
    ScratchDir dir;
    dir.Write("ours.eps", run.eps);
    const ProgramResult distance = RunProgram("bash",
                                              {std::string(VARNELLE_SOURCE) + "/tests/support/picture_distance.sh",
                                               "--keep-text", "ours.eps", refs + name + ".pgm", aspect},
                                              dir.Path());
    ASSERT_EQ(distance.status, 0) << distance.err;
    std::istringstream numbers(distance.out);
    double rmse = 1, aspectLog = 1;
    numbers >> rmse >> aspectLog;
    const Known* known = KnownDifference(name);
    if (known == nullptr || known->rmse) {
      EXPECT_LE(rmse, LargestRmse);
    }
    if (known == nullptr || known->aspect) {
      EXPECT_LE(aspectLog, LargestAspectLog);
    }
  }
}

}  // namespace
