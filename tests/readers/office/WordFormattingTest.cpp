// The formatting lookups: section, paragraph and run bounds on small fixtures (three sections, a
// page that ends on a boundary, a paragraph across pieces, the final interval), the piece modifiers,
// and a walk of every Word 97 and Word 6/95 document of the corpus in which every character lies in
// exactly one paragraph and one run.
#include "readers/office/WordFormatting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "readers/office/WordSprms.h"
#include "readers/office/WordStyleSheet.h"
#include "tests/support/ResidentPages.h"
#include "tests/support/TempFile.h"
#include "tests/support/WordFile.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus = CorpusDir();

std::string Le16(u32 v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(u32 v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A main stream whose pages (from page 1 on) hold the boundaries given, each run without exceptions.
std::string MainWithPages(const std::vector<std::vector<u32>>& pages) {
  std::string main(512, '\0');
  for (const std::vector<u32>& boundaries : pages) {
    std::string page(512, '\0');
    for (std::size_t i = 0; i < boundaries.size(); ++i) page.replace(4 * i, 4, Le32(boundaries[i]));
    page[511] = static_cast<char>(boundaries.size() - 1);
    main += page;
  }
  return main;
}

BinTable Bins(const std::vector<u32>& fcs, const std::vector<u32>& pages) {
  BinTable bins;
  bins.fcs = fcs;
  for (u32 pn : pages) bins.btes.push_back({pn, 0});
  return bins;
}

// Pieces of 8-bit text: CP starts, and the FCs where their text lies.
CLX Pieces(const std::vector<u32>& cps, const std::vector<u32>& fcs) {
  CLX clx;
  clx.positions = cps;
  for (u32 fc : fcs) {
    PCD pcd;
    pcd.fc = fc * 2 | 0x40000000;
    clx.pieces.push_back(pcd);
  }
  return clx;
}

TEST(WordFormattingTest, PlcfIntervals) {
  const std::vector<u32> table = {100, 200, 300};
  u32 begin = 0, end = 0;
  ASSERT_EQ(FindPlcfBounds(begin, end, 250, table), 0);
  EXPECT_EQ(begin, 200u);
  EXPECT_EQ(end, 300u);
  // Beyond the table, or before it: the last interval.
  for (u32 fc : {300u, 50u}) {
    ASSERT_EQ(FindPlcfBounds(begin, end, fc, table), 0);
    EXPECT_EQ(begin, 200u);
  }
  EXPECT_EQ(FindPlcfBounds(begin, end, 100, std::vector<u32>{100}), 1);
  struct Case {
    std::vector<u32> table;
    u32 fc, begin, end;
  };
  const Case cases[] = {
      // Boundaries of 8-bit text are compared at their normalised positions.
      {{0x40000000 | 200, 0x40000000 | 400, 0x40000000 | 600}, 150, 100, 200},
      // A damaged table that goes back: the first interval that holds fc, in the table's order.
      {{100, 300, 200, 400}, 250, 100, 300},
      {{100, 300, 200, 400}, 350, 200, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fc);
    ASSERT_EQ(FindPlcfBounds(begin, end, c.fc, c.table), 0);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
  }
}

// A walk through a mapped main stream reads each page once and gives back the pages it has left:
// walking a document takes the memory of a stretch of its pages, not of all of them. A page asked
// for again comes back from the file.
TEST(WordFormattingTest, AWalkGivesBackThePagesItHasLeft) {
  constexpr u32 pages = 2000, first = 0x800;
  std::vector<std::vector<u32>> boundaries;
  std::vector<u32> fcs, pns;
  for (u32 p = 0; p < pages; ++p) {
    boundaries.push_back({first + 10 * p, first + 10 * p + 4, first + 10 * p + 10});
    fcs.push_back(first + 10 * p);
    pns.push_back(p + 1);
  }
  fcs.push_back(first + 10 * pages);
  const BinTable bins = Bins(fcs, pns);
  const TempFile file;
  WriteInPages(file.get(), MainWithPages(boundaries));
  MappedInput main;
  ASSERT_TRUE(main.Take(file.get()));
  FkpCache cache;
  cache.source = &main;
  u32 begin = 0, end = 0;
  for (u32 fc = first; fc < first + 10 * pages; fc = end) {
    ASSERT_EQ(WordParaBounds(Word97, cache, begin, end, fc, bins, main.View()), 0);
    ASSERT_EQ(begin, fc);
    ASSERT_EQ(end, fc + ((fc - first) % 10 == 0 ? 4 : 6));
  }
  EXPECT_EQ(cache.pagesRead, pages);
  const std::vector<bool> resident = ResidentPages(main.View().Bytes().data(), main.View().Size());
  ASSERT_FALSE(resident.empty());
  EXPECT_LT(ResidentCount(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), 512u * 1024);
  ASSERT_EQ(WordParaBounds(Word97, cache, begin, end, first + 14, bins, main.View()), 0);
  EXPECT_EQ(begin, first + 14);
  EXPECT_EQ(end, first + 20);
}

TEST(WordFormattingTest, Sections) {
  const CLX clx = Pieces({0, 300}, {0x800});
  // The second section's SEPX: a section break on odd pages.
  std::string main(0x900, '\0');
  main.replace(0x880, 5, Le16(3) + Le16(0x3009) + "\x04");
  SedTable sections;
  sections.fcs = {0, 100, 200, 300};
  sections.seds.resize(3);
  for (SED& sed : sections.seds) sed.fcSepx = 0xFFFFFFFF;
  sections.seds[1].fcSepx = 0x880;
  const ByteView view(main);
  struct Case {
    u32 cp;
    u64 begin, end;
    u8 bkc;
  };
  for (const Case& c : {Case{50, 0x800, 0x864, 2}, Case{150, 0x864, 0x8C8, 4}, Case{250, 0x8C8, 0x92C, 2}}) {
    SCOPED_TRACE(c.cp);
    SEP sep;
    u64 begin = 0, end = 0;
    int piece = -1;
    WordSectionBounds(8, sep, begin, end, c.cp, sections, piece, clx, view, nullptr);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(sep.bkc, c.bkc);
    EXPECT_EQ(piece, 0);
  }
  // A cp before the first section's start takes the first section.
  sections.fcs[0] = 10;
  SEP sep;
  u64 begin = 0, end = 0;
  int piece = -1;
  WordSectionBounds(8, sep, begin, end, 5, sections, piece, clx, view, nullptr);
  EXPECT_EQ(begin, 0x80Au);
  // Without a section table: one section over all the pieces.
  const CLX two = Pieces({0, 10, 30}, {0x800, 0x400});
  WordSectionBounds(8, sep, begin, end, 20, SedTable(), piece, two, view, nullptr);
  EXPECT_EQ(begin, 0x800u);
  EXPECT_EQ(end, 0x414u);
}

TEST(WordFormattingTest, ParagraphPages) {
  // Page 1 ends at 1200 though its entry claims up to 1250; page 2 goes on to 1300.
  const std::string main = MainWithPages({{1000, 1100, 1200}, {1200, 1300}});
  const ByteView view(main);
  const BinTable bins = Bins({1000, 1250, 1300}, {1, 2});
  struct Case {
    u32 fc;
    u32 begin, end;
    bool alert;
  };
  for (const Case& c : {Case{1050, 1000, 1100, false}, Case{1220, 1200, 1300, true},
                        // The final FC of the table is taken on its page.
                        Case{1300, 1200, 1300, false}}) {
    SCOPED_TRACE(c.fc);
    FkpCache cache;
    u32 begin = 0, end = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(WordParaBounds(8, cache, begin, end, c.fc, bins, view), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(said.find("insane") != std::string::npos, c.alert) << said;
  }
  // Pages that cover nothing: the search ends after the table's pages with "not found".
  const BinTable nowhere = Bins({0, 100, 200}, {5, 6});
  FkpCache cache;
  u32 begin = 7, end = 9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(WordParaBounds(8, cache, begin, end, 50, nowhere, view), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Para Bounds not found!"), std::string::npos);
  EXPECT_EQ(begin, 7u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WordParaBounds(8, cache, begin, end, 50, BinTable(), view), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "BTE not found!\n");
}

TEST(WordFormattingTest, CharacterRuns) {
  const std::string main = MainWithPages({{0x800, 0x810, 0x900}});
  const CLX clx = Pieces({0, 0x100}, {0x800});
  FkpCache cache;
  u32 begin = 0, end = 0;
  ASSERT_EQ(WordCharBounds(cache, begin, end, 0x20, clx, Bins({0x800, 0x900}, {1}), ByteView(main)), 0);
  EXPECT_EQ(begin, 0x810u);
  EXPECT_EQ(end, 0x900u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WordCharBounds(cache, begin, end, 0x20, CLX(), Bins({0x800, 0x900}, {1}), ByteView(main)), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Char Bounds not found!\n");
}

TEST(WordFormattingTest, ParagraphsAcrossPieces) {
  // Piece 0 holds 1000-1100, piece 1 2000-2100; a paragraph runs from 1050 in piece 0 to 2030.
  const CLX clx = Pieces({0, 100, 200}, {1000, 2000});
  const std::string main = MainWithPages({{1000, 1050, 2030, 2100}});
  const BinTable bins = Bins({1000, 2100}, {1});
  struct Case {
    u32 fc, piece;
    u32 begin, end;
    int endPiece;
  };
  for (const Case& c : {Case{2010, 1, 1050, 2030, 1}, Case{1060, 0, 1050, 2030, 1}, Case{1020, 0, 1000, 1050, 0},
                        Case{2040, 1, 2030, 2100, 1}}) {
    SCOPED_TRACE(c.fc);
    FkpCache cache;
    u32 begin = 0, end = 0;
    EXPECT_EQ(WordParaBoundsPieces(8, cache, begin, end, c.fc, clx, bins, c.piece, ByteView(main)), c.endPiece);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
  }
  FkpCache cache;
  u32 begin = 0, end = 0;
  EXPECT_EQ(WordParaBoundsPieces(8, cache, begin, end, 0xFFFFFFFF, clx, bins, 0, ByteView(main)), -1);
}

TEST(WordFormattingTest, PieceModifiers) {
  CLX clx = Pieces({0, 10, 20, 30, 40, 50}, {0x800, 0x900, 0xA00, 0xB00, 0xC00});
  clx.pieces[0].prm.isprm = 5;  // sprmPJc
  clx.pieces[0].prm.val = 2;
  clx.pieces[1].prm.fComplex = true;
  clx.pieces[1].prm.igrpprl = 0;
  clx.pieces[2].prm.fComplex = true;
  clx.pieces[2].prm.igrpprl = 7;  // no such grpprl
  clx.pieces[3].prm.fComplex = true;
  clx.pieces[3].prm.igrpprl = 1;
  clx.pieces[4].prm.fComplex = true;
  clx.pieces[4].prm.igrpprl = 2;
  clx.grpprls = {{5, 1, 142, 1}, {}, {0x09, 0x30, 0x00}};  // Word 6: jc 1, bkc 1; empty; Word 97: bkc 0
  PAP pap;
  EXPECT_EQ(ApplyPiecePapPrm(8, pap, 0, nullptr, clx, nullptr), 1);
  EXPECT_EQ(pap.jc, 2);
  EXPECT_EQ(ApplyPiecePapPrm(6, pap, 1, nullptr, clx, nullptr), 1);
  EXPECT_EQ(pap.jc, 1);
  SEP sep;
  EXPECT_EQ(ApplyPieceSepPrm(6, sep, 1, nullptr, clx), 1);
  EXPECT_EQ(sep.bkc, 1);
  EXPECT_EQ(ApplyPieceSepPrm(8, sep, 0, nullptr, clx), 0);
  for (u32 piece : {2u, 3u, 9u}) EXPECT_EQ(ApplyPiecePapPrm(8, pap, piece, nullptr, clx, nullptr), 0);
  EXPECT_EQ(ApplyPieceSepPrm(8, sep, 4, nullptr, clx), 1);
  EXPECT_EQ(sep.bkc, 0);
}

// The corpus walk.

class WordFormattingCorpus : public testing::TestWithParam<std::string> {};

TEST_P(WordFormattingCorpus, EveryCharacterLiesInOneParagraphAndOneRun) {
  const std::string path = Corpus + "/" + GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  const int version = GetParam().starts_with("doc-word6-95/") ? 6 : 8;
  const WordFile file = LoadWordFile(path);
  const ByteView main(file.main);
  FIB fib;
  if (version == 8) {
    ReadFibWord97(fib, main);
  } else {
    ReadFibWord6(fib, main);
  }
  const auto tableStream = file.tables.find(fib.fWhichTblStm ? 1 : 0);
  const ByteView table = version == 8 && tableStream != file.tables.end() ? ByteView(tableStream->second) : main;
  CLX clx;
  ReadClx(version, clx, fib.Pair(PairClx).fc, fib.Pair(PairClx).lcb, fib.fExtChar, table);
  if (clx.PieceCount() == 0) MakeSinglePieceClx(clx, fib);
  BinTable paragraphs, characters;
  const auto readBins = version == 8 ? ReadBtePlcfWord97 : ReadBtePlcfWord6;
  readBins(paragraphs, fib.Pair(PairPlcfBtePapx).fc, fib.Pair(PairPlcfBtePapx).lcb, table);
  readBins(characters, fib.Pair(PairPlcfBteChpx).fc, fib.Pair(PairPlcfBteChpx).lcb, table);
  SedTable sections;
  ReadSedPlcf(sections, fib.Pair(PairPlcfSed).fc, fib.Pair(PairPlcfSed).lcb, table);
  STSH stsh;
  ReadStyleSheet(stsh, fib.Pair(PairStshf).fc, fib.Pair(PairStshf).lcb, table);
  EXPECT_GT(stsh.styles.size(), 10u);

  testing::internal::CaptureStderr();
  FkpCache papCache, chpCache;
  u64 paragraphCount = 0, runCount = 0;
  for (u32 piece = 0; piece < clx.PieceCount(); ++piece) {
    SCOPED_TRACE("piece " + std::to_string(piece));
    u64 pieceBegin = 0, pieceEnd = 0;
    const bool eightBit = PieceFcBounds(pieceBegin, pieceEnd, clx, piece) == 1;
    u32 cpBegin = 0, cpEnd = 0;
    PieceCpBounds(cpBegin, cpEnd, clx, piece);
    // Paragraphs: each holds the position it was asked for, and the next starts where it ends.
    for (u64 fc = pieceBegin; fc < pieceEnd;) {
      u32 begin = 0, end = 0;
      ASSERT_EQ(WordParaBounds(version, papCache, begin, end, static_cast<u32>(fc), paragraphs, main), 0) << fc;
      const bool last = fc == end && end == NormaliseFc(paragraphs.fcs.back());
      ASSERT_TRUE(begin <= fc && (fc < end || last)) << fc << " in " << begin << "-" << end;
      PAP pap;
      PapAtFc(version, pap, begin, papCache.fkp, &stsh, nullptr);
      EXPECT_LE(pap.jc, 4);
      ApplyPiecePapPrm(version, pap, piece, &stsh, clx, nullptr);
      fc = last ? fc + 1 : end;
      ++paragraphCount;
    }
    // Runs, by character position.
    for (u32 cp = cpBegin; cp < cpEnd;) {
      u32 begin = 0, end = 0;
      ASSERT_EQ(WordCharBounds(chpCache, begin, end, cp, clx, characters, main), 0) << cp;
      const u64 fc = CpToFc(cp, clx);
      // The character at the table's last position (poi-endingnote.doc's last paragraph mark) takes
      // the last run.
      const bool last = fc == end && end == NormaliseFc(characters.fcs.back());
      ASSERT_TRUE(begin <= fc && (fc < end || last)) << fc << " in " << begin << "-" << end;
      CHP chp;
      ChpAtFc(version, chp, begin, chpCache.fkp, &stsh);
      const u64 characterSize = eightBit ? 1 : 2;
      cp += last ? 1
                 : static_cast<u32>(std::min<u64>(
                       (std::min<u64>(end, pieceEnd) - fc + characterSize - 1) / characterSize, cpEnd - cp));
      ++runCount;
    }
  }
  std::set<u64> sectionStarts;
  for (u32 i = 0; i < sections.Count(); ++i) {
    SEP sep;
    u64 begin = 0, end = 0;
    int piece = -1;
    WordSectionBounds(version, sep, begin, end, sections.fcs[i], sections, piece, clx, main, &stsh);
    sectionStarts.insert(begin);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "");
  EXPECT_GT(paragraphCount, 0u);
  EXPECT_GT(runCount, 0u);
  EXPECT_EQ(sectionStarts.size(), sections.Count());
  if (GetParam() == "doc-word6-95/poi-Word6_sections.doc") {
    EXPECT_EQ(sections.Count(), 3u);
  }
}

std::vector<std::string> CorpusDocuments() {
  std::vector<std::string> names;
  for (const char* folder : {"doc-word97-2003", "doc-word6-95"}) {
    const std::filesystem::path dir = std::filesystem::path(Corpus) / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // The protected document's tables are ciphertext.
      if (name != "tika-testWORD_protected_passtika.doc") names.push_back(std::string(folder) + "/" + name);
    }
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("doc-word97-2003/none");
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, WordFormattingCorpus, testing::ValuesIn(CorpusDocuments()),
                         [](const testing::TestParamInfo<std::string>& document) {
                           std::string name;
                           for (char c : document.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
