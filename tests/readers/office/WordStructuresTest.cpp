// The Word file structures: every Word document of the corpus read as the committed table says
// (tests/readers/office/data/word-structures.txt, written with olefile by
// tools/word_structures_table.py), and the edge cases of pieces, bin tables and pages on small
// fixtures, with the lengths and counts of damaged files held to the bytes that are there.
#include "readers/office/WordStructures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/WordFile.h"
#include "tests/support/Corpus.h"

namespace {

// Two kinds of test share the readers here. For real documents, Describe reads the header first,
// then the CLX, bin tables and pages that the header's pairs lead to, and writes the results as
// text facts, which the corpus test compares as a whole map with the committed table. The other
// tests mostly assemble bytes with the Le16 and Le32 helpers and check one structure at a time,
// often with lengths or offsets that do not match the bytes present. Tests that need a real
// document skip when it is absent.
const std::string Corpus = CorpusDir();

// Low byte first, with the bits above 16 dropped: 0x1234 becomes 34 12. The brace list builds
// exactly two characters, so zero bytes are kept.
std::string Le16(u32 v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(u32 v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
ByteView View(const std::string& bytes) { return ByteView(bytes); }

// What the Word reader's structures make of a document, in the table's own words.
std::map<std::string, std::string> Describe(const WordFile& file, int version) {
  // The facts are compared with the table as text, so a changed key, separator or number base here
  // must be changed in the table as well.
  std::map<std::string, std::string> facts;
  const ByteView main = View(file.main);
  FIB fib;
  if (version == 8) {
    ReadFibWord97(fib, main);
  } else if (version == 6) {
    ReadFibWord6(fib, main);
  } else {
    ReadFibWord2(fib, main);
  }
  std::ostringstream line;
  line << fib.nFib << ' ' << fib.fComplex << ' ' << fib.fWhichTblStm << ' ' << fib.fExtChar << ' ' << fib.fEncrypted
       << ' ' << fib.fcMin << ' ' << fib.fcMac << ' ' << fib.ccpText << ' ' << fib.cbMac;
  facts["fib"] = line.str();
  // An encrypted document is described by its fib fact alone. The whole map is compared, so the
  // table may hold no other fact for it.
  if (fib.fEncrypted) return facts;
  if (version == 8) facts["counts"] = std::to_string(fib.csw) + " " + std::to_string(fib.cslw) + " " + std::to_string(fib.cfclcb);
  for (FibPair pair : {PairStshf, PairPlcfSed, PairPlcfBteChpx, PairPlcfBtePapx, PairClx})
    facts["pair " + std::to_string(pair)] = std::to_string(pair) + " " + std::to_string(fib.Pair(pair).fc) + " " +
                                             std::to_string(fib.Pair(pair).lcb);
  // The flag picks table stream 1 or 0, which version 8 alone uses. Other versions, and a document
  // whose chosen stream is missing, have their tables read from the main stream.
  const auto table = file.tables.find(fib.fWhichTblStm ? 1 : 0);
  const ByteView tableStream = version == 8 && table != file.tables.end() ? View(table->second) : main;
  // Version 2 gets neither piece fact. A CLX without grpprls still gives that key, with an empty
  // value.
  if (version != 2) {
    CLX clx;
    ReadClx(version, clx, fib.Pair(PairClx).fc, fib.Pair(PairClx).lcb, fib.fExtChar, tableStream);
    std::string sizes, pieces;
    for (const std::vector<u8>& grpprl : clx.grpprls) sizes += (sizes.empty() ? "" : " ") + std::to_string(grpprl.size());
    for (u32 i = 0; i < clx.PieceCount(); ++i) {
      char piece[64];
      // positions holds one entry more than pieces, which makes i + 1 valid for the last piece.
      std::snprintf(piece, sizeof piece, "%s%u-%u:%x", pieces.empty() ? "" : " ", clx.positions[i], clx.positions[i + 1],
                    clx.pieces[i].fc);
      pieces += piece;
    }
    facts["grpprls"] = sizes;
    facts["pieces"] = pieces;
  }
  for (FibPair pair : {PairPlcfBteChpx, PairPlcfBtePapx}) {
    BinTable bins;
    if (version == 8) {
      ReadBtePlcfWord97(bins, fib.Pair(pair).fc, fib.Pair(pair).lcb, tableStream);
    } else {
      ReadBtePlcfWord6(bins, fib.Pair(pair).fc, fib.Pair(pair).lcb, tableStream);
    }
    // Character and paragraph pages each get a cache of their own, as the two readers parse a page
    // differently.
    FkpCache cache;
    std::string runs;
    for (u32 i = 0; i < bins.Count(); ++i) {
      const FKP& fkp = pair == PairPlcfBteChpx ? ReadChpxFkp(cache, bins.btes[i].pn, main)
                                                : ReadPapxFkp(version, cache, bins.btes[i].pn, main);
      char entry[96];
      // An entry such as 100-300:1/2/100/300 says that the interval 100 to 300 is on page 1, which
      // has two runs and boundaries from 100 to 300. A page without boundaries prints 0 for both
      // ends, because front() and back() need a non-empty vector.
      std::snprintf(entry, sizeof entry, "%s%u-%u:%u/%u/%u/%u", runs.empty() ? "" : " ", bins.fcs[i], bins.fcs[i + 1],
                    bins.btes[i].pn, fkp.crun, fkp.boundaries.empty() ? 0 : NormaliseFc(fkp.boundaries.front()),
                    fkp.boundaries.empty() ? 0 : NormaliseFc(fkp.boundaries.back()));
      runs += entry;
    }
    facts[pair == PairPlcfBteChpx ? "chpx" : "papx"] = runs;
  }
  return facts;
}

TEST(WordStructuresTest, CorpusDocumentsReadAsTheTableSays) {
  std::ifstream in(std::string(VARNELLE_SOURCE) + "/tests/readers/office/data/word-structures.txt");
  std::map<std::string, std::map<std::string, std::string>> expected;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, fact, values;
    std::getline(fields, file, '\t');
    std::getline(fields, fact, '\t');
    std::getline(fields, values);
    // A document has several pair lines, so the first number joins the key: values of "1 0 162"
    // are stored under "pair 1". Without it each pair would overwrite the one before.
    if (fact == "pair") fact += " " + values.substr(0, values.find(' '));
    expected[file][fact] = values;
  }
  // A table that cannot be opened leaves the map empty, and the loop below would then pass without
  // checking anything. This runs before the corpus is looked for, so it also holds on machines
  // without one.
  ASSERT_GT(expected.size(), 20u) << "the committed table was not found";
  for (const auto& [name, facts] : expected) {
    SCOPED_TRACE(name);
    // The first missing document ends the whole test, not just its own turn in the loop.
    if (!std::filesystem::exists(Corpus + "/" + name)) GTEST_SKIP() << "no corpus";
    const int version = name.starts_with("doc-word2/") ? 2 : name.starts_with("doc-word6-95/") ? 6 : 8;
    const std::map<std::string, std::string> got = Describe(LoadWordFile(Corpus + "/" + name), version);
    // Comparing whole maps also catches a fact that is present on one side only.
    EXPECT_EQ(got, facts);
  }
}

TEST(WordStructuresTest, StoredFcsNameTheirTextWidth) {
  bool eightBit = false;
  EXPECT_EQ(NormaliseFc(0x40000800, &eightBit), 0x400u);
  EXPECT_TRUE(eightBit);
  // The flag is still true from the call above, so the check after this one proves that it is
  // cleared and not merely left alone.
  EXPECT_EQ(NormaliseFc(0x800, &eightBit), 0x800u);
  EXPECT_FALSE(eightBit);
}

// A CLX of the blocks given, at offset 0 of its table stream.
std::string Grpprl(const std::string& bytes) { return "\x01" + Le16(static_cast<u32>(bytes.size())) + bytes; }

// Takes one more cp than fcs, since the last cp closes the last piece. Each piece adds an 8-byte
// descriptor with the fc at byte 2, so cps of 0, 10, 30 and two fcs give 12 + 16 = 28 bytes.
std::string PieceTable(const std::vector<u32>& cps, const std::vector<u32>& fcs) {
  std::string plcf;
  for (u32 cp : cps) plcf += Le32(cp);
  for (u32 fc : fcs) plcf += std::string(2, '\0') + Le32(fc) + Le16(0);
  return "\x02" + Le32(static_cast<u32>(plcf.size())) + plcf;
}

TEST(WordStructuresTest, PieceTables) {
  {
    SCOPED_TRACE("two grpprl blocks before the pieces");
    const std::string table = Grpprl("ab") + Grpprl("cde") + PieceTable({0, 10, 30}, {0x40000800, 0x2000});
    CLX clx;
    ReadClx(8, clx, 0, static_cast<u32>(table.size()), true, View(table));
    ASSERT_EQ(clx.grpprls.size(), 2u);
    EXPECT_EQ(clx.grpprls[0], (std::vector<u8>{'a', 'b'}));
    EXPECT_EQ(clx.grpprls[1], (std::vector<u8>{'c', 'd', 'e'}));
    ASSERT_EQ(clx.PieceCount(), 2u);
    // The stored 0x40000800 loses its flag and is halved to 0x400, then one byte is added per
    // character. The 16-bit piece adds two: cp 12 is 2 characters past its start at 10, hence 4.
    EXPECT_EQ(CpToFc(5, clx), 0x405u);          // 8-bit text
    EXPECT_EQ(CpToFc(12, clx), 0x2000u + 4);    // 16-bit text
    EXPECT_EQ(CpToFc(35, clx), 0x2000u + 50);   // beyond the last piece: counted on from it
    // A piece includes its first cp and excludes its end, so 10 belongs to the second piece and 30
    // to none.
    EXPECT_EQ(PieceOfCp(10, clx), 1);
    EXPECT_EQ(PieceOfCp(30, clx), -1);
    EXPECT_EQ(PieceFcEnd(1, clx), 0x2000u + 40);
    // Piece 0 has ten 8-bit characters from 0x400, which makes 0x409 its last byte and 0x40A the
    // first one outside.
    EXPECT_TRUE(FcInPiece(0x409, clx, 0));
    EXPECT_FALSE(FcInPiece(0x40A, clx, 0));
  }
  {
    SCOPED_TRACE("Word 6 without extended characters: 8-bit text at the stored position");
    const std::string table = PieceTable({0, 10}, {0x600});
    CLX clx;
    ReadClx(6, clx, 0, static_cast<u32>(table.size()), false, View(table));
    EXPECT_EQ(CpToFc(3, clx), 0x603u);
    FIB fib;
    fib.fcMin = 0x300;
    fib.ccpText = 20;
    // Reuses the filled CLX on purpose: the result has to be 0x300 + 3, where a piece left from
    // the table would give 0x603.
    MakeSinglePieceClx(clx, fib);
    EXPECT_EQ(CpToFc(3, clx), 0x303u);
  }
  // Lengths that do not fit: nothing is read from outside the CLX or the stream, nothing underflows.
  for (u32 lcb : {0u, 1u, 3u, 4u, 5u}) {
    SCOPED_TRACE(lcb);
    // The length field is the value under test, while eight bytes follow it whatever it says. With
    // 4 bytes for the closing cp and 12 per piece, an unsigned (3 - 4) / 12 would wrap to
    // 357913941 pieces.
    const std::string table = "\x02" + Le32(lcb) + std::string(8, '\0');
    CLX clx;
    ReadClx(8, clx, 0, static_cast<u32>(table.size()), true, View(table));
    EXPECT_EQ(clx.PieceCount(), 0u);
    EXPECT_EQ(PieceOfCp(0, clx), -1);
    EXPECT_EQ(CpToFc(7, clx), 0u);
  }
  {
    SCOPED_TRACE("a grpprl longer than the CLX, and a CLX longer than its stream");
    // The four bytes kept are the block type, a length of 3 and one byte of content. The piece
    // table then starts at offset 4, where the second read begins.
    const std::string table = Grpprl("abc").substr(0, 4) + PieceTable({0, 10}, {0x800});
    CLX clx;
    ReadClx(8, clx, 0, 4, true, View(table));
    EXPECT_TRUE(clx.grpprls.empty());
    // The excessive length is cut to the end of the stream, so the piece that is there is still
    // found.
    ReadClx(8, clx, 4, 0xFFFFFFF0, true, View(table));
    EXPECT_EQ(clx.PieceCount(), 1u);
  }
}

TEST(WordStructuresTest, BinTables) {
  // Three boundaries and two 4-byte entries. The last entry has its upper ten bits set, which must
  // end up in high and leave 9 as the page number.
  const std::string plcf = Le32(100) + Le32(200) + Le32(0x40000000 | 600) + Le32(7) + Le32(0xFFC00000 | 9);
  BinTable table;
  ReadBtePlcfWord97(table, 0, static_cast<u32>(plcf.size()), View(plcf));
  ASSERT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.btes[1].pn, 9u);
  EXPECT_EQ(table.btes[1].high, 0x3FFu);
  BTE bte;
  EXPECT_EQ(BteOfFc(bte, 150, table), 0);
  EXPECT_EQ(bte.pn, 7u);
  EXPECT_EQ(BteOfFc(bte, 250, table), 0);  // below 600 / 2
  EXPECT_EQ(bte.pn, 9u);
  EXPECT_EQ(BteOfFc(bte, 5000, table), 0);  // beyond the last interval: the last entry
  EXPECT_EQ(bte.pn, 9u);
  for (u32 lcb : {0u, 3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(lcb);
    // The table still holds two entries from the read above, so a count of 0 shows that they are
    // cleared. A length beyond the stream empties a bin table, whereas ReadClx shortens it.
    ReadBtePlcfWord97(table, 0, lcb, View(plcf));
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(BteOfFc(bte, 150, table), 1);
  }
  // Word 6 entries are 2 bytes wide, so (10 - 4) / 6 gives one.
  const std::string word6 = Le32(100) + Le32(200) + Le16(4);
  ReadBtePlcfWord6(table, 0, static_cast<u32>(word6.size()), View(word6));
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.btes[0].pn, 4u);
}

// A character page at page 1 of a main stream of two pages: the boundaries, the offsets and crun.
std::string CharacterPage(const std::vector<u32>& boundaries, const std::vector<u8>& offsets, u8 crun,
                          const std::vector<std::pair<u16, std::string>>& at = {}) {
  std::string page(512, '\0');
  std::string head;
  for (u32 b : boundaries) head += Le32(b);
  for (u8 o : offsets) head += static_cast<char>(o);
  page.replace(0, head.size(), head);
  for (const auto& [offset, bytes] : at) page.replace(offset, bytes.size(), bytes);
  // Written after the patches, so crun keeps the last byte of the page whatever they contain.
  page[511] = static_cast<char>(crun);
  return std::string(512, '\0') + page;
}

TEST(WordStructuresTest, FormattedDiskPages) {
  // Offsets count in 2-byte words: 0x80 leads to byte 0x100, where a length of 3 precedes the
  // properties. An offset of 0 means that the run has none.
  const std::string main = CharacterPage({100, 200, 300}, {0, 0x80}, 2, {{0x100, "\x03xyz"}});
  FkpCache cache;
  const FKP& fkp = ReadChpxFkp(cache, 1, View(main));
  ASSERT_EQ(fkp.crun, 2);
  EXPECT_TRUE(fkp.chpx[0].grpprl.empty());
  EXPECT_EQ(fkp.chpx[1].grpprl, (std::vector<u8>{'x', 'y', 'z'}));
  EXPECT_EQ(FkpBoundaryBefore(fkp, 250), 200u);
  // A position that is itself a boundary gives the position after it, not the boundary.
  EXPECT_EQ(FkpBoundaryBefore(fkp, 200), 201u);
  EXPECT_EQ(FkpBoundaryBefore(fkp, 50), 0u);
  EXPECT_EQ(FkpBoundaryAfter(fkp, 250), 300u);
  EXPECT_EQ(FkpBoundaryAfter(fkp, 300), 0xFFFFFFFFu);
  EXPECT_EQ(FkpRunOfFc(fkp, 200), 2u);
  EXPECT_EQ(FkpRunOfFc(fkp, 250), 1u);
  // The same page again comes from the cache.
  ReadChpxFkp(cache, 1, View(main));
  EXPECT_EQ(cache.pagesRead, 1u);
  // A page beyond the stream is empty, also one whose offset needs more than 32 bits.
  for (u32 page : {2u, 0x00800001u}) {
    // Page 2 would start at 1024, exactly the end of the stream. 0x00800001 times 512 is
    // 0x100000200, which cut to 32 bits would be 0x200 and wrongly find page 1.
    SCOPED_TRACE(page);
    EXPECT_EQ(ReadChpxFkp(cache, page, View(main)).crun, 0);
  }
  {
    SCOPED_TRACE("crun past what the page holds, and a grpprl that runs off the page");
    const std::string full = CharacterPage({}, {}, 255, {{510, "\x09"}});
    std::string bytes = full;
    bytes[512 + 4 * 102] = static_cast<char>(0xFF);  // run 0's offset: 2 x 0xFF = 510
    // The cache has already served page 1 of another stream, and here it must deliver the page of
    // these bytes.
    const FKP& damaged = ReadChpxFkp(cache, 1, View(bytes));
    // n runs take 4(n + 1) bytes of boundaries and n of offsets, all before byte 511: 101 runs
    // need 509 bytes and 102 would need 514.
    EXPECT_EQ(damaged.crun, 101);
    EXPECT_EQ(damaged.boundaries.size(), 102u);
    EXPECT_EQ(damaged.chpx[0].cb, 9);
    EXPECT_EQ(damaged.chpx[0].grpprl.size(), 1u);  // the last byte of the page, and no further
  }
}

// Paragraph pages: 13-byte entries in Word 97 (offset and 12-byte height), 7 in Word 6.
TEST(WordStructuresTest, ParagraphPagesByVersion) {
  for (int version : {8, 6}) {
    SCOPED_TRACE(version);
    const u32 entry = version == 8 ? 13 : 7;
    std::string page(512, '\0');
    std::string head = Le32(10) + Le32(20) + '\x40';
    // The same height in both layouts, with fields of 4 bytes in Word 97 and 2 in Word 6. The
    // 16-bit 0xFFF6 has to be sign-extended to come out as -10.
    head += version == 8 ? std::string("\x01\x02") + Le16(0) + Le32(0xFFFFFFF6) + Le32(300)
                         : std::string("\x01\x02") + Le16(0xFFF6) + Le16(300);
    page.replace(0, head.size(), head);
    ASSERT_EQ(head.size(), 8 + entry);
    // The explicit size keeps the leading zero byte, after which Word 97 stores the count. Two
    // words make the 4 bytes expected in cb.
    const std::string papx = std::string(version == 8 ? "\x00\x02" : "\x02", version == 8 ? 2 : 1) + Le16(7) + "s";
    page.replace(0x80, papx.size(), papx);
    page[511] = 1;
    FkpCache cache;
    const FKP& fkp = ReadPapxFkp(version, cache, 1, View(std::string(512, '\0') + page));
    ASSERT_EQ(fkp.crun, 1);
    EXPECT_EQ(fkp.bx[0].phe.clMac, 2);
    EXPECT_EQ(fkp.bx[0].phe.dxaCol, -10);
    EXPECT_EQ(fkp.bx[0].phe.dylLine, 300u);
    EXPECT_EQ(fkp.papx[0].istd, 7);
    EXPECT_EQ(fkp.papx[0].cb, 4);
  }
}

TEST(WordStructuresTest, ProtectedDocumentSizesNothingFromItsCiphertext) {
  const std::string path = Corpus + "/doc-word97-2003/tika-testWORD_protected_passtika.doc";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  const WordFile file = LoadWordFile(path);
  FIB fib;
  ReadFibWord97(fib, View(file.main));
  EXPECT_TRUE(fib.fEncrypted);
  // Whatever the pairs say, the tables are held to the streams' bytes.
  CLX clx;
  ReadClx(8, clx, fib.Pair(PairClx).fc, fib.Pair(PairClx).lcb, fib.fExtChar, View(file.tables.begin()->second));
  // Each piece takes at least 12 bytes of the table stream, which bounds the count even when
  // offset and length are meaningless.
  EXPECT_LE(clx.PieceCount() * 12, file.tables.begin()->second.size());
  MakeSinglePieceClx(clx, fib);
  EXPECT_EQ(clx.PieceCount(), 1u);
}

}  // namespace
