// Markup that leaves its elements open, thousands deep: each element whose end a reader looks for
// ends where the text around it ends, found in one pass. The run ends normally, keeps the text, and
// reads each token a bounded number of times, which the log, a line per token read, counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/RunProgram.h"

namespace {

// DocBook with count open <alt> elements, each holding a letter, in a paragraph that never closes.
std::string OpenAlternatives(int count) {
  std::string xml = "<?xml version=\"1.0\"?>\n<article><para>";
  for (int i = 0; i < count; ++i) xml += "<alt>x";
  return xml;
}

TEST(UnclosedMarkupTest, OpenAlternativeTextsAreReadOnce) {
  struct Case {
    int count;
    bool logged;
  } cases[] = {
      // far deeper than any stack holds frames of a nested scan
      {30000, false},
      // the log shows each token read: a scan inside a scan reads the rest of the input again
      {3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ScratchDir dir;
    const std::string xml = OpenAlternatives(c.count);
    dir.Write("doc.xml", xml);
    std::vector<std::string> args = {"doc.xml", "doc.tex", "-S"};
    if (c.logged) args.insert(args.end(), {"-l", "doc.log"});
    const ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
    ASSERT_LT(run.status, 128) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string tex = dir.Read("doc.tex");
    const std::size_t begin = tex.find("\\begin{document}");
    ASSERT_NE(begin, std::string::npos) << tex;
    EXPECT_EQ(static_cast<int>(std::count(tex.begin() + static_cast<long>(begin), tex.end(), 'x')), c.count);
    if (c.logged) {
      EXPECT_LT(dir.Read("doc.log").size(), 64 * xml.size());
    }
    // Nothing of the run is left behind.
    for (const std::string& name : dir.Names()) EXPECT_TRUE(name.starts_with("doc.")) << name;
  }
}

}  // namespace
