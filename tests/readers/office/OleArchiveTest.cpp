// Compound files built by the tests' writer, whole and damaged: what the archive lists, what each
// stream copies out as, and the number a damaged file is refused with.
#include "readers/office/OleArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/CompoundFileWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ResidentPages.h"
#include "tests/support/TempFile.h"

namespace {

using Put = CompoundFileWriter;

std::string Pattern(std::size_t size, char seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + (i >> 9));
  return s;
}

struct Opened {
  int error = -1;
  std::string listing;  // the names in walking order, storages' entries after them, one a line
  std::vector<int> copyErrors;
  std::vector<std::string> copies;
};

Opened Open(const std::string& bytes) {
  Opened result;
  OleArchive archive;
  archive.file.Borrow(ByteView(bytes));
  result.error = OleOpenArchive(nullptr, archive);
  if (result.error != OleOpened) return result;
  std::function<void(OleDirectory&)> walk = [&](OleDirectory& directory) {
    for (OleDirCursor* c = OleFirstEntry(&directory); c != nullptr; c = OleNextEntry(&directory)) {
      const OleDirEntry& entry = OleEntryRecord(*c);
      result.listing += std::string(entry.level, ' ') + entry.name + "\n";
      if (OleIsStream(c)) {
        TempFile copy;
        result.copyErrors.push_back(OleCopyStream(archive, entry, copy.get()));
        result.copies.push_back(copy.Contents());
      }
      if (std::optional<OleDirectory> sub = OleIsDirectory(c) ? OleOpenSubDir(*c, nullptr) : std::nullopt) walk(*sub);
    }
  };
  OleDirectory root = OleOpenRootDir(archive, nullptr);
  walk(root);
  return result;
}

TEST(OleArchiveTest, StreamsCopyOutWhateverTheirSizeAndBlockSize) {
  for (int shift : {9, 12}) {
    SCOPED_TRACE(shift);
    CompoundFileWriter file(shift);
    const std::vector<std::string> streams = {Pattern(4095, 'a'), Pattern(4096, 'b'), "", Pattern(64, 'c'),
                                              Pattern(70000, 'd'), Pattern(1, 'e')};
    for (std::size_t i = 0; i < streams.size(); ++i) file.Stream("s" + std::to_string(i), streams[i]);
    const Opened opened = Open(file.Bytes());
    ASSERT_EQ(opened.error, OleOpened);
    EXPECT_EQ(opened.listing, " s0\n s1\n s2\n s3\n s4\n s5\n");
    EXPECT_EQ(opened.copies, streams);
    EXPECT_EQ(opened.copyErrors, std::vector<int>(streams.size(), 0));
  }
}

// A stretch of a stream is its bytes there, held to the stream's end, whether the stream lies in big
// or in small blocks and wherever the stretch begins and ends within them.
TEST(OleArchiveTest, AStretchOfAStreamIsItsBytesThere) {
  const std::vector<std::string> streams = {Pattern(4000, 's'), Pattern(70000, 'b')};
  CompoundFileWriter writer;
  for (std::size_t i = 0; i < streams.size(); ++i) writer.Stream("s" + std::to_string(i), streams[i]);
  const std::string file = writer.Bytes();
  OleArchive archive;
  archive.file.Borrow(ByteView(file));
  ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& stream = streams[i];
    const std::optional<OleDirEntry> entry = OleRootEntry(archive, ("s" + std::to_string(i)).c_str(), OleTypeStream);
    ASSERT_TRUE(entry);
    const u64 size = stream.size();
    const struct {
      u64 offset, length;
    } stretches[] = {{0, ~u64{0}}, {0, 0}, {100, 50}, {60, 10}, {511, 2}, {1000, 3000}, {size - 5, 100}, {size, 10},
                     {size + 10, 10}};
    for (const auto& stretch : stretches) {
      SCOPED_TRACE(std::to_string(size) + " from " + std::to_string(stretch.offset));
      std::vector<u8> bytes = {1, 2, 3};
      EXPECT_EQ(OleReadStream(archive, *entry, bytes, stretch.offset, stretch.length), 0);
      const std::string expected =
          stretch.offset >= size ? "" : stream.substr(stretch.offset, std::min(stretch.length, size - stretch.offset));
      EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == expected);
    }
  }
}

// A copy, or a read into memory, takes each block of a mapped file once and gives its pages back
// behind it: reading a large stream takes the memory of a stretch of the file, not of the stream.
// So it does when the archive reads the input of the reader that opened it (the OLE stream reader's
// case), where the file's pages all stayed.
TEST(OleArchiveTest, ReadingAStreamGivesTheFilesPagesBackBehindIt) {
  const std::string stream = Pattern(3 << 20, 'w');
  const struct {
    const char* name;
    std::function<std::string(OleArchive&, const OleDirEntry&)> read;
    std::string expected;
  } reads[] = {
      {"copy",
       [](OleArchive& archive, const OleDirEntry& entry) {
         TempFile copy;
         EXPECT_EQ(OleCopyStream(archive, entry, copy.get()), 0);
         return copy.Contents();
       },
       stream},
      {"whole into memory",
       [](OleArchive& archive, const OleDirEntry& entry) {
         std::vector<u8> bytes;
         EXPECT_EQ(OleReadStream(archive, entry, bytes), 0);
         return std::string(bytes.begin(), bytes.end());
       },
       stream},
      {"a stretch into memory",
       [](OleArchive& archive, const OleDirEntry& entry) {
         std::vector<u8> bytes;
         EXPECT_EQ(OleReadStream(archive, entry, bytes, (1 << 20) + 100, 1 << 20), 0);
         return std::string(bytes.begin(), bytes.end());
       },
       stream.substr((1 << 20) + 100, 1 << 20)},
  };
  for (int shift : {9, 12}) {
    CompoundFileWriter writer(shift);
    writer.Stream("small", Pattern(100, 's'));
    writer.Stream("WordDocument", stream);
    const TempFile file;
    WriteInPages(file.get(), writer.Bytes());
    for (const bool borrowed : {false, true}) {
      for (const auto& read : reads) {
        SCOPED_TRACE(std::to_string(shift) + (borrowed ? " borrowed " : " own ") + read.name);
        MappedInput input;
        OleArchive archive;
        ASSERT_TRUE((borrowed ? input : archive.file).Take(file.get()));
        if (borrowed) archive.file.Borrow(input);
        ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
        const std::optional<OleDirEntry> entry = OleRootEntry(archive, "WordDocument", OleTypeStream);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(read.read(archive, *entry) == read.expected);
        const ByteView bytes = archive.file.View();
        const std::vector<bool> resident = ResidentPages(bytes.Bytes().data(), bytes.Size());
        ASSERT_FALSE(resident.empty());
        EXPECT_LT(ResidentCount(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), 512u * 1024);
      }
    }
  }
}

// Over 109 depot blocks the depot continues in extension blocks.
TEST(OleArchiveTest, DepotContinuesInExtensionBlocks) {
  CompoundFileWriter file;
  const std::string big = Pattern(115 * 128 * 512, 'x');
  file.Stream("big", big);
  file.Stream("small", "tiny");
  const std::string bytes = file.Bytes();
  ASSERT_GT(file.DepotBlockCount(), 109u);
  const Opened opened = Open(bytes);
  ASSERT_EQ(opened.error, OleOpened);
  ASSERT_EQ(opened.copies.size(), 2u);
  EXPECT_TRUE(opened.copies[0] == big);
  EXPECT_EQ(opened.copies[1], "tiny");
}

// Each storage's entries come out as the entry, its right-hand list, then its left-hand list.
TEST(OleArchiveTest, EntriesComeOutInTreeOrder) {
  CompoundFileWriter file;
  const int a = file.Stream("a", "1");
  const int b = file.Stream("b", "2");
  const int c = file.Stream("c", "3");
  const int d = file.Stream("d", "4");
  const int box = file.Storage("box");
  const int inner = file.Stream("inner", "5", box);
  file.Links(0, -1, -1, c).Links(c, b, d, -1).Links(b, a, -1, -1).Links(d, -1, box, -1).Links(a, -1, -1, -1);
  file.Links(box, -1, -1, inner);
  const Opened opened = Open(file.Bytes());
  ASSERT_EQ(opened.error, OleOpened);
  EXPECT_EQ(opened.listing, " c\n d\n box\n  inner\n b\n a\n");
}

struct Damage {
  const char* what;
  std::function<std::string(CompoundFileWriter&)> build;
  int openError;
  int copyError;  // of the first stream, when the file opens
};

// Streams: "small" of 100 bytes (small blocks 0, 1), "big" of 5000 bytes (big blocks).
CompoundFileWriter TwoStreams() {
  CompoundFileWriter file;
  file.Stream("small", Pattern(100, 's'));
  file.Stream("big", Pattern(5000, 'b'));
  return file;
}

std::string Patched(CompoundFileWriter& file, const std::function<void(std::string&)>& patch) {
  std::string bytes = file.Bytes();
  patch(bytes);
  return bytes;
}

TEST(OleArchiveTest, DamagedArchivesAreRefusedWithTheirNumber) {
  const std::vector<Damage> cases = {
      {"bad signature",
       [](CompoundFileWriter& f) { return Patched(f, [](std::string& s) { s[7] = 0; }); }, OleNotCompound, 0},
      {"only the first signature byte", [](CompoundFileWriter&) { return std::string("\xD0garbage-garbage"); },
       OleNotCompound, 0},
      {"cut inside the header", [](CompoundFileWriter& f) { return f.Bytes().substr(0, 300); }, OleBadChain, 0},
      {"block size 1024",
       [](CompoundFileWriter& f) { return Patched(f, [](std::string& s) { Put::Put16(s, 30, 10); }); },
       OleNotCompound, 0},
      {"depot count beyond the file",
       [](CompoundFileWriter& f) { return Patched(f, [](std::string& s) { Put::Put32(s, 44, 0x40000000); }); },
       OleBadChain, 0},
      {"directory starts past the file",
       [](CompoundFileWriter& f) { return Patched(f, [](std::string& s) { Put::Put32(s, 48, 127); }); }, OleBadChain, 0},
      {"directory starts outside the depot",
       [](CompoundFileWriter& f) { return Patched(f, [](std::string& s) { Put::Put32(s, 48, 5000); }); }, OleBadChain, 0},
      {"directory links to an empty entry",
       [](CompoundFileWriter& f) {
         return Patched(f, [&](std::string& s) { Put::Put32(s, f.EntryOffset(1) + 72, 3); });
       },
       OleNotCompound, 0},
      {"whole directory links past its entries",
       [](CompoundFileWriter& f) {
         return Patched(f, [&](std::string& s) { Put::Put32(s, f.EntryOffset(1) + 72, 100); });
       },
       OleNotCompound, 0},
      {"directory links back to an entry reached before",
       [](CompoundFileWriter& f) {
         return Patched(f, [&](std::string& s) { Put::Put32(s, f.EntryOffset(2) + 72, 1); });
       },
       OleNotCompound, 0},
      {"an entry is its own child",
       [](CompoundFileWriter& f) {
         return Patched(f, [&](std::string& s) { Put::Put32(s, f.EntryOffset(1) + 76, 1); });
       },
       OleNotCompound, 0},
      {"small stream without a small-block depot",
       [](CompoundFileWriter& f) { return Patched(f, [](std::string& s) { Put::Put32(s, 60, OleEndOfChain); }); },
       OleOpened, OleBadChain},
      {"small-block link outside the small depot",
       [](CompoundFileWriter& f) {
         return Patched(f, [&](std::string& s) { Put::Put32(s, f.SmallDepotOffset(0), 100000); });
       },
       OleOpened, OleBadChain},
      {"small-block chain loops on itself",
       [](CompoundFileWriter& f) { return Patched(f, [&](std::string& s) { Put::Put32(s, f.SmallDepotOffset(0), 0); }); },
       OleOpened, OleBadChain},
      {"small stream starts past the small-block stream",
       [](CompoundFileWriter& f) {
         return Patched(f, [&](std::string& s) {
           Put::Put32(s, f.EntryOffset(1) + 116, 100);
           Put::Put32(s, f.SmallDepotOffset(100), OleEndOfChain);
         });
       },
       OleOpened, OleErrorRead},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    CompoundFileWriter file = TwoStreams();
    const Opened opened = Open(damage.build(file));
    EXPECT_EQ(opened.error, damage.openError);
    if (opened.error == OleOpened) {
      ASSERT_FALSE(opened.copyErrors.empty());
      EXPECT_EQ(opened.copyErrors[0], damage.copyError);
    }
  }
}

// A directory whose chain fails after its first block (a file cut short names a block past its end)
// is read up to the failure: the archive opens with the entries of the blocks before it, and says so.
TEST(OleArchiveTest, DirectoryIsReadUpToWhereItsChainFails) {
  const struct {
    const char* what;
    u32 second;  // what the depot names after the directory's first block
  } cases[] = {
      {"a block past the file", 127},
      {"its first block again", 0},
      {"a free mark", OleFreeBlock},
      {"a block outside the depot", 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompoundFileWriter file = TwoStreams();
    std::string bytes = file.Bytes();
    ASSERT_LT(bytes.size(), 127u * 512);
    Put::Put32(bytes, file.DepotOffset(file.DirectoryStart()), c.second == 0 ? file.DirectoryStart() : c.second);
    OleArchive archive;
    archive.file.Borrow(ByteView(bytes));
    ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
    EXPECT_TRUE(archive.directoryDamaged);
    EXPECT_EQ(archive.directoryBlocksRead, 1u);
    const Opened opened = Open(bytes);
    EXPECT_EQ(opened.listing, " small\n big\n");
    EXPECT_EQ(opened.copies, (std::vector<std::string>{Pattern(100, 's'), Pattern(5000, 'b')}));
  }
  CompoundFileWriter whole = TwoStreams();
  OleArchive archive;
  const std::string bytes = whole.Bytes();
  archive.file.Borrow(ByteView(bytes));
  ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  EXPECT_FALSE(archive.directoryDamaged);
}

// A directory cut short whose entries link past the cut, as a Word 97 document's does: the first block
// holds the root, "WordDocument", "1Table" and "Data", and "WordDocument" and "1Table" name right
// siblings 5 and 6, entries of the block past the cut. Each such link is left out, and what it led
// to with it; the entries the directory holds open and copy out whole.
TEST(OleArchiveTest, LinksPastADirectorysCutAreLeftOut) {
  CompoundFileWriter file;
  file.Stream("WordDocument", Pattern(5000, 'w'));
  file.Stream("1Table", Pattern(700, 't'));
  file.Stream("Data", Pattern(300, 'd'));
  file.Stream("\x01" "CompObj", Pattern(100, 'c'));
  file.Stream("\x05SummaryInformation", Pattern(200, 's'));
  file.Stream("\x05" "DocumentSummaryInformation", Pattern(200, 'i'));
  file.Links(0, -1, -1, 1).Links(1, 2, 5, -1).Links(2, 3, 6, -1).Links(3, -1, -1, -1);
  file.Links(4, -1, -1, -1).Links(5, 4, -1, -1).Links(6, -1, -1, -1);
  const std::string whole = file.Bytes();
  ASSERT_EQ(Open(whole).listing, " WordDocument\n \x05SummaryInformation\n \x01" "CompObj\n 1Table\n"
                                 " \x05" "DocumentSummaryInformation\n Data\n");
  std::string cut = whole;
  ASSERT_LT(cut.size(), 127u * 512);
  Put::Put32(cut, file.DepotOffset(file.DirectoryStart()), 127);
  OleArchive archive;
  archive.file.Borrow(ByteView(cut));
  ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  EXPECT_TRUE(archive.directoryDamaged);
  EXPECT_EQ(archive.directoryLinksLost, 2u);
  const Opened opened = Open(cut);
  EXPECT_EQ(opened.listing, " WordDocument\n 1Table\n Data\n");
  EXPECT_EQ(opened.copies, (std::vector<std::string>{Pattern(5000, 'w'), Pattern(700, 't'), Pattern(300, 'd')}));
}

// A big stream whose chain fails after its first block is copied up to the failure, which the handle
// names; its reach says how far the chain goes. One that fails at its first block is not copied. The
// stream "big" has 10 blocks; block 127 lies past the file.
TEST(OleArchiveTest, AStreamIsCopiedUpToWhereItsChainFails) {
  const std::string big = Pattern(5000, 'b');
  const struct {
    const char* what;
    u32 after;  // the stream's block whose depot entry is damaged
    u32 next;   // what the depot names after it (0: the stream's first block)
    u64 readable;
    int error;
  } cases[] = {
      {"a free mark after the fourth block", 3, OleFreeBlock, 4, OleBadChain},
      {"a loop after the second block", 1, 0, 2, OleBadChain},
      {"a block past the file after the first block", 0, 127, 1, OleErrorRead},
      {"a block outside the depot after the sixth block", 5, 5000, 6, OleBadChain},
      {"an end mark after the ninth block", 8, OleEndOfChain, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompoundFileWriter file = TwoStreams();
    std::string bytes = file.Bytes();
    ASSERT_LT(bytes.size(), 127u * 512);
    const u32 start = file.StartBlock(2);
    Put::Put32(bytes, file.DepotOffset(start + c.after), c.next == 0 ? start : c.next);
    OleArchive archive;
    archive.file.Borrow(ByteView(bytes));
    ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
    const std::optional<OleDirEntry> entry = OleRootEntry(archive, "big", OleTypeStream);
    ASSERT_TRUE(entry);
    const OleStreamReach reach = OleMeasureStream(archive, *entry);
    EXPECT_EQ(reach.blocks, 10u);
    EXPECT_EQ(reach.readable, c.readable);
    EXPECT_EQ(reach.bytes, c.readable * 512);
    EXPECT_EQ(reach.error, c.error);
    EXPECT_FALSE(reach.Whole());
    int error = -1;
    std::unique_ptr<OleStreamHandle> handle = OleOpenRootStream(archive, "big", &error, "/tmp/ole-test-", ".$$$");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(handle->damage, c.error);
    EXPECT_EQ(ReadWholeFile(handle->copy->Name()), big.substr(0, c.readable * 512));
  }
  CompoundFileWriter file = TwoStreams();
  std::string bytes = file.Bytes();
  Put::Put32(bytes, file.EntryOffset(2) + 116, 5000);
  OleArchive archive;
  archive.file.Borrow(ByteView(bytes));
  ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  int error = -1;
  EXPECT_EQ(OleOpenRootStream(archive, "big", &error, "/tmp/ole-test-", ".$$$"), nullptr);
  EXPECT_EQ(error, OleBadChain);
  const OleStreamReach whole = OleMeasureStream(archive, *OleRootEntry(archive, "small", OleTypeStream));
  EXPECT_TRUE(whole.Whole());
  EXPECT_EQ(whole.bytes, 100u);
}

// Small blocks that can be read only in part leave out the small streams that lie beyond them; the
// archive opens, and every other stream copies out whole. Streams: three of 47 small blocks each
// (blocks 0-46, 47-93, 94-140; a small-block depot of two blocks, a small-block stream of 18 big
// blocks) and one in big blocks. Block 127 lies past the file and is free in the depot.
TEST(OleArchiveTest, DamagedSmallBlocksLeaveOutOnlyTheStreamsInThem) {
  const struct {
    const char* what;
    std::function<void(const CompoundFileWriter&, std::string&)> damage;
    std::vector<int> copyErrors;
  } cases[] = {
      {"the small-block depot's chain runs past the file after its first block",
       [](const CompoundFileWriter& f, std::string& s) { Put::Put32(s, f.DepotOffset(f.SmallDepotStart()), 127); },
       {0, 0, OleBadChain, 0}},
      {"the small-block depot starts past the file",
       [](const CompoundFileWriter&, std::string& s) { Put::Put32(s, 60, 127); },
       {OleBadChain, OleBadChain, OleBadChain, 0}},
      {"the small-block stream's chain runs past the file after eleven blocks",
       [](const CompoundFileWriter& f, std::string& s) { Put::Put32(s, f.DepotOffset(f.StartBlock(0) + 10), 127); },
       {0, OleErrorRead, OleErrorRead, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompoundFileWriter file;
    const std::vector<std::string> streams = {Pattern(3000, 'a'), Pattern(3000, 'b'), Pattern(3000, 'c'),
                                              Pattern(5000, 'd')};
    for (std::size_t i = 0; i < streams.size(); ++i) file.Stream("s" + std::to_string(i), streams[i]);
    std::string bytes = file.Bytes();
    c.damage(file, bytes);
    const Opened opened = Open(bytes);
    ASSERT_EQ(opened.error, OleOpened);
    EXPECT_EQ(opened.copyErrors, c.copyErrors);
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (c.copyErrors[i] == 0) {
        EXPECT_EQ(opened.copies[i], streams[i]) << i;
      }
    }
  }
}

TEST(OleArchiveTest, BigStreamChainThatLoopsIsABadChain) {
  CompoundFileWriter file = TwoStreams();
  std::string bytes = file.Bytes();
  const u32 start = file.StartBlock(2);
  Put::Put32(bytes, file.DepotOffset(start + 1), start);  // the second block leads back to the first
  const Opened opened = Open(bytes);
  ASSERT_EQ(opened.error, OleOpened);
  EXPECT_EQ(opened.copyErrors, (std::vector<int>{0, OleBadChain}));
}

// A chain that ends before the size is used up gives what it holds.
TEST(OleArchiveTest, ChainEndingEarlyGivesWhatItHolds) {
  CompoundFileWriter file = TwoStreams();
  std::string bytes = file.Bytes();
  Put::Put32(bytes, file.DepotOffset(file.StartBlock(2) + 3), OleEndOfChain);
  const Opened opened = Open(bytes);
  ASSERT_EQ(opened.error, OleOpened);
  EXPECT_EQ(opened.copies[1], Pattern(5000, 'b').substr(0, 4 * 512));
}

// A depot list shorter than the header's count leaves the rest of the depot free.
TEST(OleArchiveTest, ShortExtensionChainLeavesTheRestFree) {
  CompoundFileWriter file;
  file.Stream("big", Pattern(115 * 128 * 512, 'x'));
  std::string bytes = file.Bytes();
  Put::Put32(bytes, 68, OleEndOfChain);  // no extension block after all
  const Opened opened = Open(bytes);
  ASSERT_EQ(opened.error, OleOpened);
  // The stream's chain runs into the free part of the depot.
  EXPECT_EQ(opened.copyErrors, std::vector<int>{OleBadChain});
}

TEST(OleArchiveTest, EntryNamesAsListed) {
  CompoundFileWriter file;
  file.Stream("\x05SummaryInformation", "x");
  file.Stream("WordDocument", Pattern(4096, 'w'));
  const int unnamed = file.Storage("");
  file.At(unnamed).nameLength = 2;  // the terminator alone is still a name
  std::string bytes = file.Bytes();
  OleArchive archive;
  archive.file.Borrow(ByteView(bytes));
  ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  OleDirectory root = OleOpenRootDir(archive, nullptr);
  TempFile listing;
  OleDumpTree(&root, listing.get());
  EXPECT_EQ(listing.Contents(),
            "FILE       1 00000000-00000000 00000000-00000000 '\\x05SummaryInformation'\n"
            "FILE    4096 00000000-00000000 00000000-00000000 'WordDocument'\n"
            "DIR        0 00000000-00000000 00000000-00000000 '\\x00'\n");
  // The walk does not rewind.
  EXPECT_EQ(OleFirstEntry(&root), nullptr);
  EXPECT_EQ(OleNextEntry(&root), nullptr);
}

TEST(OleArchiveTest, StreamsAndStoragesByName) {
  CompoundFileWriter file;
  const int pool = file.Storage("ObjectPool");
  file.Stream("inside", "deep", pool);
  file.Stream("1Table", "table");
  std::string bytes = file.Bytes();
  OleArchive archive;
  archive.file.Borrow(ByteView(bytes));
  ASSERT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  int error = -1;
  EXPECT_TRUE(OleOpenDirByName(archive, "ObjectPool", &error).has_value());
  EXPECT_FALSE(OleOpenDirByName(archive, "1Table", &error).has_value());
  EXPECT_EQ(error, OleErrorNoSuchEntry);
  EXPECT_EQ(OleOpenRootStream(archive, "ObjectPool", &error, "/tmp/ole-test-", ".$$$"), nullptr);
  EXPECT_EQ(error, OleErrorNoSuchEntry);
  std::unique_ptr<OleStreamHandle> table = OleOpenRootStream(archive, "1Table", &error, "/tmp/ole-test-", ".$$$");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(table->size, 5u);
  EXPECT_EQ(OleCloseStream(table, &error), 0);
  EXPECT_EQ(OleCloseStream(table, &error), 2);
}

}  // namespace
