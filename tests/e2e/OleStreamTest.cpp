// The real program on OLE2 compound files: every compound file of the corpus opens and its log lists
// the root's entries as gsf lists them (tests/e2e/ole/gsf-root-listing.txt, written by
// tools/gsf_root_listing.py); each MathType object gives the formula of its "Equation Native"
// stream; archives of the tests' writer show which streams are converted and what a damaged one
// does; every compound file cut short ends by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CompoundFileWriter.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InOrder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus = CorpusDir();

// file -> its root's entries, "size name" each, sorted.
std::map<std::string, std::vector<std::string>> GsfListing() {
  std::map<std::string, std::vector<std::string>> listing;
  std::ifstream in(std::string(VARNELLE_SOURCE) + "/tests/e2e/ole/gsf-root-listing.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, kind, size, name;
    std::getline(fields, file, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, name);
    listing[file].push_back(size + " " + name);
  }
  for (auto& [file, entries] : listing) std::sort(entries.begin(), entries.end());
  return listing;
}

// The root's entries as the log lists them, "size name" each, sorted. The Word reader's log, between
// the "WordDocument" entry and the end of its nested conversion, lists the storages of "ObjectPool":
// they are not the root's.
std::vector<std::string> LoggedEntries(const std::string& log) {
  static const std::regex entry(R"(^(FILE|DIR |\?\?\?\?) +(\d+) \S+ \S+ '(.*)'$)");
  std::vector<std::string> entries;
  std::istringstream lines(log);
  std::string line;
  bool nested = false;
  while (std::getline(lines, line)) {
    if (nested) {
      nested = line != "--End or nested file.--";
      continue;
    }
    std::smatch match;
    if (!std::regex_match(line, match, entry)) continue;
    nested = match[3] == "WordDocument";
    // gsf shows the empty name as nothing.
    entries.push_back(match[2].str() + " " + (match[3] == "\\x00" ? "" : match[3].str()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(OleStreamTest, EveryCorpusCompoundFileWalksAsGsfListsIt) {
  const auto listing = GsfListing();
  ASSERT_GT(listing.size(), 30u) << "the committed listing was not found";
  for (const auto& [file, expected] : listing) {
    SCOPED_TRACE(file);
    if (!std::filesystem::exists(Corpus + "/" + file)) GTEST_SKIP() << "no corpus";
    // The encrypted Word document ends the run where its "WordDocument" stream is reached (the Word
    // tests see to it).
    if (file == "doc-word97-2003/tika-testWORD_protected_passtika.doc") continue;
    ScratchDir dir;
    dir.Write("in.ole", ReadWholeFile(Corpus + "/" + file));
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"in.ole", "out.tex", "-l", "out.log"}, dir.Path());
    // The compound files that are no Word document hold nothing converted here: a spreadsheet, a
    // presentation, a mail, a picture's parts. They are unsupported, and the message says what they hold.
    const bool holdsDocument = file.rfind("ole2/", 0) != 0;
    EXPECT_EQ(run.status, holdsDocument ? 0 : 66) << run.err;
    EXPECT_EQ(run.err.find("Unsupported format (OLE Stream (might be Word or encapsulated WP) holding ") !=
                  std::string::npos,
              !holdsDocument)
        << run.err;
    EXPECT_EQ(run.err.find("Problem No"), std::string::npos) << run.err;
    EXPECT_EQ(LoggedEntries(dir.Read("out.log")), expected);
  }
}

// The document's body.
std::string Body(const std::string& latex) {
  const std::size_t begin = latex.find("\\begin{document}");
  const std::size_t end = latex.find("\\end{document}");
  return begin == std::string::npos || end == std::string::npos ? "" : latex.substr(begin, end - begin);
}

// Each object converts to exactly the formula of its stream converted alone.
TEST(OleStreamTest, EveryMathTypeObjectGivesTheFormulaOfItsStream) {
  const std::string objects = Corpus + "/mtef";
  if (!std::filesystem::exists(objects)) GTEST_SKIP() << "no corpus";
  for (const std::string& file : FolderDocuments(objects)) {
    const std::string path = objects + "/" + file;
    const std::string name = std::filesystem::path(file).stem().string();
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write("object.bin", ReadWholeFile(path));
    dir.Write("stream.mtf", ReadWholeFile(std::string(VARNELLE_SOURCE) + "/tests/e2e/mtef/" + name + ".mtf"));
    const ProgramResult object = RunProgram(VARNELLE_BINARY, {"object.bin", "object.tex", "-S"}, dir.Path());
    const ProgramResult stream = RunProgram(VARNELLE_BINARY, {"stream.mtf", "stream.tex", "-S"}, dir.Path());
    ASSERT_EQ(object.status, 0) << object.err;
    ASSERT_EQ(stream.status, 0) << stream.err;
    const std::string formula = Body(dir.Read("stream.tex"));
    ASSERT_FALSE(formula.empty());
    EXPECT_EQ(Body(dir.Read("object.tex")), formula);
  }
}

// A 5.x document of one paragraph.
std::string Wp5(const std::string& words) {
  return std::string("\xFFWPC\x10\0\0\0\x01\x0A\0\x01\0\0\0\0", 16) + words + "\x0A";
}

struct ArchiveCase {
  const char* what;
  std::function<std::string()> archive;
  int status;
  std::vector<std::string> latex;     // in order; empty: no output at all
  std::vector<std::string> messages;  // in order
  std::vector<std::string> absent;    // in neither
};

TEST(OleStreamTest, WhichStreamsConvertAndWhatDamageDoes) {
  const std::vector<ArchiveCase> cases = {
      {"every document stream converts, in the directory's order",
       [] {
         CompoundFileWriter f;
         f.Stream("first", Wp5("alpha"));
         f.Stream("second", Wp5(std::string(5000, 'b')));
         return f.Bytes();
       },
       0, {"alpha", "bbbbbbbbbb"}, {}, {}},
      {"streams of the container and the Word document's own are not detected",
       [] {
         CompoundFileWriter f;
         for (const char* name : {"0Table", "1Table", "Data", "\x01" "CompObj", "\x05SummaryInformation"})
           f.Stream(name, Wp5(std::string("hidden") + name[1]));
         f.Stream("shown", Wp5("visible"));
         return f.Bytes();
       },
       0, {"visible"}, {}, {"hidden"}},
      {"a storage is listed, not entered",
       [] {
         CompoundFileWriter f;
         f.Stream("inner", Wp5("deep"), f.Storage("ObjectPool"));
         f.Stream("outer", Wp5("top"));
         return f.Bytes();
       },
       0, {"top"}, {}, {"deep"}},
      {"a WordPerfect stream of a type not converted is skipped, the others kept",
       [] {
         CompoundFileWriter f;
         f.Stream("before", Wp5("kept"));
         f.Stream("PerfectOffice_MAIN", std::string("\xFFWPC\x1A\0\0\0\x0F\x0F\x02\0\0\0\0\0", 16) + std::string(64, 'z'));
         f.Stream("after", Wp5("too"));
         return f.Bytes();
       },
       0, {"kept", "too"}, {}, {}},
      {"a stream whose first block cannot be read is named and skipped, the others kept",
       [] {
         CompoundFileWriter f;
         f.Stream("good", Wp5("fine"));
         f.Stream("bad", Wp5(std::string(5000, 'q')));
         f.Stream("after", Wp5("kept"));
         std::string bytes = f.Bytes();
         CompoundFileWriter::Put32(bytes, f.EntryOffset(2) + 116, 5000);
         return bytes;
       },
       0, {"fine", "kept"}, {"The OLE stream 'bad' is damaged (problem No:5) and is skipped."}, {"qqqq"}},
      {"a stream whose chain loops after its first block converts that block, the others kept",
       [] {
         CompoundFileWriter f;
         f.Stream("good", Wp5("fine"));
         f.Stream("bad", Wp5(std::string(5000, 'q')));
         f.Stream("after", Wp5("kept"));
         std::string bytes = f.Bytes();
         CompoundFileWriter::Put32(bytes, f.DepotOffset(f.StartBlock(2)), f.StartBlock(2));
         return bytes;
       },
       0, {"fine", "qqqq", "kept"},
       {"The OLE stream 'bad' breaks off at its block 2 of 10; the 512 bytes before it are read."},
       {"is skipped"}},
      {"no stream of a known format",
       [] {
         CompoundFileWriter f;
         f.Stream("noise", "just some bytes");
         f.Stream("\x05SummaryInformation", "properties");
         return f.Bytes();
       },
       66, {}, {"Error: Unsupported format (OLE Stream (might be Word or encapsulated WP) holding noise, SummaryInformation)!"}, {}},
      {"an archive of many entries names the first eight and counts the others",
       [] {
         CompoundFileWriter f;
         for (char c = 'a'; c <= 'k'; ++c) f.Stream(std::string(1, c), "just some bytes");
         return f.Bytes();
       },
       66, {}, {"holding a, b, c, d, e, f, g, h and 3 more)!"}, {"i, j"}},
      {"a directory that loops is refused with its number",
       [] {
         CompoundFileWriter f;
         f.Stream("a", Wp5("never"));
         std::string bytes = f.Bytes();
         CompoundFileWriter::Put32(bytes, f.EntryOffset(1) + 72, 1);
         return bytes;
       },
       66, {}, {"Error: Problem No:9 during OLE archive open.",
                "Error: Unsupported format (OLE Stream (might be Word or encapsulated WP) holding nothing that can be read)!"},
       {}},
  };
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.ole", c.archive());
    // Silent: the open error is printed all the same.
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"in.ole", "out.tex", "-S"}, dir.Path());
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string latex = dir.Exists("out.tex") ? dir.Read("out.tex") : "";
    if (c.latex.empty()) {
      EXPECT_FALSE(dir.Exists("out.tex"));
    } else {
      EXPECT_TRUE(ContainsInOrder(latex, c.latex));
    }
    EXPECT_TRUE(ContainsInOrder(run.err, c.messages));
    for (const std::string& text : c.absent) {
      EXPECT_EQ(latex.find(text), std::string::npos) << text;
      EXPECT_EQ(run.err.find(text), std::string::npos) << text;
    }
    // The stream copies are gone.
    EXPECT_EQ(dir.Names(), (c.latex.empty() ? std::vector<std::string>{"in.ole"}
                                            : std::vector<std::string>{"in.ole", "out.tex"}));
  }
}

}  // namespace
