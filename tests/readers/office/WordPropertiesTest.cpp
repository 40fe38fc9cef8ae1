// The Word property records: the sub-records in their stored layouts, the exception carriers read
// from a page, the section table and the ordered tree, on small fixtures.
#include "readers/office/WordProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Low byte first, and bits above the sixteenth are dropped; Le32 below relies on that order to put
// its low half first.
std::string Le16(u32 v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(u32 v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// The span points into the string's own storage, so the string has to outlive every use of the
// result.
std::span<const u8> Bytes(const std::string& s) { return {reinterpret_cast<const u8*>(s.data()), s.size()}; }

TEST(WordPropertiesTest, OldBordersBecomeWord97Borders) {
  struct Case {
    u16 bits;
    u8 type;
  };
  // Read in groups of three bits from the low end, 0x49 is 1, 1, 1 and gives type 3, while 0x41 is
  // 1, 0, 1 and gives type 0. With only the third group set, its value picks the type: 1, 2, 4, 6
  // and 7 give 1, 2, 3, 6 and 5.
  for (const Case& c : {Case{0x40, 1}, Case{0x49, 3}, Case{0x100, 3}, Case{0x80, 2}, Case{0x180, 6},
                        Case{0x1C0, 5}, Case{0x41, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(Brc10ToBrc(BRC10{c.bits}).brcType, c.type);
  }
  // The space sits from bit 9 up and the shadow flag at 0x4000. The single line is still given by
  // 0x40, yet the converted line width stays 0.
  const BRC spaced = Brc10ToBrc(BRC10{static_cast<u16>(0x4000 | 7 << 9 | 0x40)});
  EXPECT_EQ(spaced.dptSpace, 7);
  EXPECT_TRUE(spaced.fShadow);
  EXPECT_EQ(spaced.dptLineWidth, 0);

  // A Word 6 cell: the flags word and four two-byte borders, converted.
  const std::string cell = Le16(0x0003) + Le16(0x40) + Le16(0x49) + Le16(0x80) + Le16(0x1C0);
  // ReadTc moves the view it is given, so the return value and AtEnd check the same length twice:
  // 2 bytes of flags and 4 x 2 of borders make 10. The four borders differ, so a swapped order of
  // top, left, bottom and right would show.
  ByteView source(cell);
  TC tc;
  EXPECT_EQ(ReadTc(6, tc, source), 10);
  EXPECT_TRUE(source.AtEnd());
  EXPECT_EQ(tc.flags, 3);
  EXPECT_EQ(tc.brcTop.brcType, 1);
  EXPECT_EQ(tc.brcLeft.brcType, 3);
  EXPECT_EQ(tc.brcBottom.brcType, 2);
  EXPECT_EQ(tc.brcRight.brcType, 5);
  // The same read as Word 97 takes 20 bytes with four-byte borders.
  const std::string cell97 = Le16(1) + Le16(0) + std::string("\x08\x01\x06\x25", 4) + std::string(12, '\0');
  // Here 2 + 2 + 4 x 4 = 20 bytes. The last byte of the top border, 0x25, splits into the space,
  // 5, and the shadow flag, 0x20.
  ByteView source97(cell97);
  EXPECT_EQ(ReadTc(8, tc, source97), 20);
  EXPECT_EQ(tc.brcTop.dptLineWidth, 8);
  EXPECT_EQ(tc.brcTop.ico, 6);
  EXPECT_EQ(tc.brcTop.dptSpace, 5);
  EXPECT_TRUE(tc.brcTop.fShadow);
}

TEST(WordPropertiesTest, ParagraphExceptionsFromAPage) {
  struct Case {
    const char* what;
    int version;
    std::string bytes;
    u16 cb, istd;
    std::vector<u8> grpprl;
  };
  // The count is in 16-bit words and includes the style number: 3 gives cb 6, which leaves 4 bytes
  // of grpprl, "ab" and two zeros of page padding. The strings with a leading zero byte need an
  // explicit length, or the literal would end there.
  const std::vector<Case> cases = {
      {"Word 97: a count byte of 0 takes the next byte", 8, std::string("\0\x03", 2) + Le16(5) + "ab", 6, 5, {'a', 'b', 0, 0}},
      {"Word 6: a count byte of 0 is no exceptions", 6, std::string("\0", 1) + Le16(5) + "ab", 0, 5, {}},
      {"a count of 1 carries the style alone", 8, "\x01" + Le16(9) + "ab", 2, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string page = c.bytes;
    page.resize(512, '\0');
    PAPX papx;
    u16 pos = 0;
    ReadPapx(c.version, papx, Bytes(page), pos);
    EXPECT_EQ(papx.cb, c.cb);
    EXPECT_EQ(papx.istd, c.istd);
    EXPECT_EQ(papx.grpprl, c.grpprl);
  }
  // At the page's end only the bytes of the page are taken.
  std::string page(512, '\0');
  // 0x7F words are 254 bytes. The style number takes bytes 509 and 510, so one byte of the page is
  // left: cb keeps the stored count and can exceed what grpprl holds.
  page[508] = 0x7F;
  PAPX papx;
  u16 pos = 508;
  ReadPapx(6, papx, Bytes(page), pos);
  EXPECT_EQ(papx.cb, 254);
  EXPECT_EQ(papx.grpprl.size(), 1u);
}

TEST(WordPropertiesTest, SectionTables) {
  SedTable table;
  // Two positions of 4 bytes and one 12-byte section record make 20 bytes, so the count follows
  // from (20 - 4) / 16 = 1.
  const std::string stream = Le32(0) + Le32(43) + Le16(0) + Le32(0x500) + Le16(0) + Le32(0);
  EXPECT_EQ(ReadSedPlcf(table, 0, 0, ByteView(stream)), 0);
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(ReadSedPlcf(table, 0, 20, ByteView(stream)), 0);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.fcs, (std::vector<u32>{0, 43}));
  EXPECT_EQ(table.seds[0].fcSepx, 0x500u);
  // Lengths that cannot be: below one position, or reaching past the stream.
  for (u32 lcb : {1u, 3u, 36u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(lcb);
    // The table still holds the section read above when the first bad length arrives, so a refused
    // read has to empty it. 36 would be a well-formed length for two sections, but the stream has
    // only 20 bytes.
    ReadSedPlcf(table, 0, lcb, ByteView(stream));
    EXPECT_EQ(table.Count(), 0u);
  }
}

TEST(WordPropertiesTest, PositionReadersStayInTheirBlock) {
  const std::string block = "\x01\x02\x03";
  u16 pos = 1;
  EXPECT_EQ(FetchU16(Bytes(block), pos), 0x0302);
  EXPECT_EQ(pos, 3);
  // A read past the end gives 0 but still advances by its full width, from 3 to 7. An empty block
  // instead sets the position to 0xFFFF, as the last check shows.
  EXPECT_EQ(FetchU32(Bytes(block), pos), 0u);
  EXPECT_EQ(pos, 7);
  pos = 0;
  EXPECT_EQ(FetchU16({}, pos), 0);
  EXPECT_EQ(pos, 0xFFFF);
}

TEST(WordPropertiesTest, OutlineListsByVersion) {
  // Nine numbering levels, four bytes, then 32 16-bit characters (Word 97) or 64 bytes.
  std::string levels;
  // Each level is 16 bytes filled with its own index, so a wrong record size would show as a wrong
  // nfc in level 8.
  for (int i = 0; i < 9; ++i) levels += std::string(5, static_cast<char>(i)) + "\xFF" + std::string(10, '\0');
  for (int version : {8, 6}) {
    SCOPED_TRACE(version);
    // Both forms end in 64 bytes of text, so the length alone can't tell them apart. The first
    // character does: "AB" read as one 16-bit unit would give 0x4241 instead of 'A'.
    std::string bytes = levels + std::string("\x01\0\0\0", 4) + (version == 8 ? Le16(0x263A) + std::string(62, '\0') : "AB" + std::string(62, '\0'));
    ByteView source(bytes);
    OLST olst;
    ReadOlst(version, olst, source);
    EXPECT_TRUE(source.AtEnd());
    EXPECT_FALSE(source.Failed());
    EXPECT_EQ(olst.rganlv[8].nfc, 8);
    EXPECT_EQ(olst.rganlv[8].kulIco, 0xF7);  // bit 3 cleared
    EXPECT_EQ(olst.fRestartHdr, 1);
    EXPECT_EQ(olst.rgxch[0], version == 8 ? 0x263A : 'A');
  }
}

// The tree sees only untyped pointers, so both functions must cast to the type that was inserted
// and must agree on the order.
bool Less(const void* key, const void* data) { return *static_cast<const int*>(key) < *static_cast<const int*>(data); }
bool Equal(const void* key, const void* data) { return *static_cast<const int*>(key) == *static_cast<const int*>(data); }

TEST(WordPropertiesTest, BinaryTreeKeepsItsItemsInOrder) {
  std::vector<int> items = {50, 20, 70, 10, 30, 60, 80, 25, 35};
  int again = 30;
  BinaryTree tree(Less, Equal);
  // The tree is given the addresses of the vector's elements, so the vector must not grow while
  // the tree is in use. The second 30 has another address and is still refused, because duplicates
  // are found by value.
  for (int& item : items) ASSERT_NE(tree.InsertNode(&item), nullptr);
  EXPECT_EQ(tree.InsertNode(&again), nullptr);
  EXPECT_EQ(tree.Count(), 9);
  // A null argument starts the walk at the smallest item, and a null result ends it.
  auto walk = [&] {
    std::vector<int> seen;
    for (BinaryTree::Node* node = tree.NextTreeNode(nullptr); node != nullptr; node = tree.NextTreeNode(node))
      seen.push_back(*static_cast<int*>(node->data));
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<int>{10, 20, 25, 30, 35, 50, 60, 70, 80}));
  // Deleting a node with two children, the root, and a leaf keeps the rest in order.
  for (int key : {20, 50, 35}) tree.DeleteTreeNode(tree.FindTreeNode(&key));
  EXPECT_EQ(walk(), (std::vector<int>{10, 25, 30, 60, 70, 80}));
  EXPECT_EQ(tree.Count(), 6);
  int missing = 20;
  EXPECT_EQ(tree.FindTreeNode(&missing), nullptr);
}

}  // namespace
