#include "readers/office/OleArchive.h"

#include <algorithm>
#include <cstring>
#include <new>


namespace {

constexpr u8 Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr u32 HeaderSize = 512;
constexpr u32 HeaderDepotSlots = 109;
constexpr u32 EntrySize = 128;
// The stretch of a stream's copy whose pages are given back at once.
constexpr u64 CopyStretch = 256 * 1024;

void Store(int* error, int value) {
  if (error != nullptr) *error = value;
}

// The bytes of big block n, or a failed view when they do not all lie in the file. Block n lies
// behind the header's block: at (n + 1) x the block size, in 64 bits.
ByteView BigBlock(const OleArchive& archive, u32 n) {
  return archive.file.View().Sub((static_cast<u64>(n) + 1) * archive.blockSize, archive.blockSize);
}

// Walks the chain from start through the depot, handing each block to visit, until the end mark
// or until count blocks were visited. A free or depot mark, a number outside the depot or a block
// met twice is a bad chain. visit returns an error number, 0 to go on.
template <typename Visit>
int WalkChain(const OleArchive& archive, const std::vector<u32>& depot, u32 start, u64 count, Visit visit) {
  if (++archive.walkNumber == 0) {
    std::fill(archive.visitedBy.begin(), archive.visitedBy.end(), 0);
    archive.walkNumber = 1;
  }
  u32 block = start;
  for (u64 visited = 0; visited < count && block != OleEndOfChain; ++visited) {
    if (block >= depot.size() || archive.visitedBy[block] == archive.walkNumber) return OleBadChain;
    archive.visitedBy[block] = archive.walkNumber;
    if (const int error = visit(block)) return error;
    block = depot[block];
  }
  return 0;
}

// The chain from start as a list of blocks; an empty list for a chain that starts with the end mark.
int CollectChain(const OleArchive& archive, u32 start, std::vector<u32>& blocks) {
  return WalkChain(archive, archive.bigDepot, start, archive.bigDepot.size(), [&](u32 block) {
    blocks.push_back(block);
    return 0;
  });
}

// The blocks of a chain read one after another into one buffer of 32-bit numbers: as many whole
// blocks as can be read, up to the first one the chain or the file fails at (then a bad chain).
int ReadChainNumbers(const OleArchive& archive, u32 start, std::vector<u32>& numbers) {
  std::vector<u32> blocks;
  const int chain = CollectChain(archive, start, blocks);
  numbers.reserve(blocks.size() * (archive.blockSize / 4));
  for (u32 block : blocks) {
    ByteView data = BigBlock(archive, block);
    if (data.Failed()) return OleBadChain;
    while (!data.AtEnd()) numbers.push_back(data.LE32());
  }
  return chain;
}

// Reads the depot blocks named by the header's list and the extension blocks. The header's count
// was checked against the file; what a short list or extension chain does not name stays free.
int ReadBigDepot(OleArchive& archive, ByteView header, u32 depotBlocks) {
  const u32 perBlock = archive.blockSize / 4;
  archive.bigDepot.assign(static_cast<std::size_t>(depotBlocks) * perBlock, OleFreeBlock);
  u32 read = 0;
  auto readDepotBlock = [&](u32 block) {
    ByteView data = BigBlock(archive, block);
    if (data.Failed()) return false;
    for (u32 i = 0; i < perBlock; ++i) archive.bigDepot[static_cast<std::size_t>(read) * perBlock + i] = data.LE32();
    ++read;
    return true;
  };
  ByteView list = header.Sub(76, HeaderDepotSlots * 4);
  for (u32 i = 0; i < HeaderDepotSlots && read < depotBlocks; ++i) {
    const u32 block = list.LE32();
    if (block >= OleDepotBlock) return 0;
    if (!readDepotBlock(block)) return OleBadChain;
  }
  ByteView fields = header.Sub(68, 8);
  u32 extension = fields.LE32();
  const u32 extensionCount = fields.LE32();
  // The count was checked against the file, so that it bounds the walk.
  for (u32 n = 0; n < extensionCount && read < depotBlocks && extension < OleDepotBlock; ++n) {
    ByteView data = BigBlock(archive, extension);
    if (data.Failed()) return OleBadChain;
    for (u32 i = 0; i + 1 < perBlock && read < depotBlocks; ++i) {
      const u32 block = data.LE32();
      if (block >= OleDepotBlock) break;
      if (!readDepotBlock(block)) return OleBadChain;
    }
    extension = data.Sub(archive.blockSize - 4, 4).LE32();
  }
  return 0;
}

void ReadEntry(ByteView data, i32 index, OleDirEntry& entry) {
  entry.ownIndex = index;
  ByteView name = data.Sub(0, 64);
  ByteView fields = data.Sub(64, 64);
  const u16 nameLength = fields.LE16();
  if (nameLength == 0) return;
  entry.named = true;
  const u32 units = std::min<u32>(nameLength, 64) / 2;
  for (u32 i = 0; i < units && i < sizeof entry.name - 1; ++i) entry.name[i] = static_cast<char>(name.LE16() & 0xFF);
  entry.type = fields.U8();
  fields.Skip(1);
  entry.previous = static_cast<i32>(fields.LE32());
  entry.next = static_cast<i32>(fields.LE32());
  entry.child = static_cast<i32>(fields.LE32());
  fields.Seek(100 - 64);
  entry.creationLow = fields.LE32();
  entry.creationHigh = fields.LE32();
  entry.modificationLow = fields.LE32();
  entry.modificationHigh = fields.LE32();
  entry.startBlock = fields.LE32();
  entry.size = fields.LE32();
}

// Puts the entries of every storage into one list through next: an entry, then the list of its
// right-hand siblings, then that of its left-hand ones. Every entry is reached once at most, and
// without recursion: a link to an empty, missing or already reached entry refuses the directory.
// A directory cut short holds only the entries before the cut: a link past them is left out, and
// what it led to with it.
bool Reorder(OleArchive& archive) {
  std::vector<OleDirEntry>& entries = archive.entries;
  std::vector<bool> reached(entries.size());
  auto held = [&](i32& link) {
    if (archive.directoryDamaged && link >= 0 && static_cast<std::size_t>(link) >= entries.size()) {
      link = OleNoEntry;
      ++archive.directoryLinksLost;
    }
  };
  auto take = [&](i32 index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size() || !entries[index].named || reached[index])
      return false;
    reached[index] = true;
    return true;
  };
  struct SiblingTree {
    i32 top;
    u16 level;
  };
  if (!take(archive.root)) return false;
  std::vector<SiblingTree> trees = {{archive.root, 0}};
  std::vector<i32> pending;
  while (!trees.empty()) {
    const SiblingTree tree = trees.back();
    trees.pop_back();
    pending.assign(1, tree.top);
    i32 tail = OleNoEntry;
    while (!pending.empty()) {
      const i32 index = pending.back();
      pending.pop_back();
      OleDirEntry& entry = entries[index];
      held(entry.previous);
      held(entry.next);
      held(entry.child);
      entry.level = tree.level;
      if (tail != OleNoEntry) entries[tail].next = index;
      tail = index;
      // The right-hand list comes first, so it goes on top.
      if (entry.previous != OleNoEntry && !take(entry.previous)) return false;
      if (entry.previous != OleNoEntry) pending.push_back(entry.previous);
      if (entry.next != OleNoEntry && !take(entry.next)) return false;
      if (entry.next != OleNoEntry) pending.push_back(entry.next);
      entry.previous = OleNoEntry;
      if (entry.child != OleNoEntry) {
        if (!take(entry.child)) return false;
        trees.push_back({entry.child, static_cast<u16>(tree.level + 1)});
      }
    }
    entries[tail].next = OleNoEntry;
  }
  return true;
}

int OpenArchive(OleArchive& archive) {
  const ByteView file = archive.file.View();
  if (file.Size() == 0) return OleBadChain;
  ByteView header = file.Sub(0, HeaderSize);
  if (header.Failed()) {
    // A file shorter than a header is still refused as no compound file when it says it is none.
    return file.Size() >= sizeof Signature && std::memcmp(file.Bytes().data(), Signature, sizeof Signature) != 0
               ? OleNotCompound
               : OleBadChain;
  }
  if (std::memcmp(header.Bytes().data(), Signature, sizeof Signature) != 0) return OleNotCompound;
  ByteView fields = header.Sub(30, 46);
  const u16 shift = fields.LE16();
  if (shift != 9 && shift != 12) return OleNotCompound;
  archive.blockSize = 1U << shift;
  fields.Seek(44 - 30);
  const u32 depotBlocks = fields.LE32();
  const u32 directoryStart = fields.LE32();
  fields.Seek(60 - 30);
  const u32 smallDepotStart = fields.LE32();
  fields.Seek(72 - 30);
  const u32 extensionCount = fields.LE32();
  // Counts that more blocks than the file holds cannot be true: nothing is allocated from them.
  const u64 blocksInFile = file.Size() / archive.blockSize;
  if (depotBlocks > blocksInFile || extensionCount > blocksInFile) return OleBadChain;

  try {
    if (const int error = ReadBigDepot(archive, header, depotBlocks)) return error;
    archive.visitedBy.assign(archive.bigDepot.size(), 0);
    // The small blocks hold only the small streams: a small-block depot that cannot be read whole
    // leaves out the streams whose blocks it does not name, and the archive opens with the rest.
    if (smallDepotStart != OleEndOfChain) {
      archive.smallBlocksDamaged = ReadChainNumbers(archive, smallDepotStart, archive.smallDepot) != 0;
      if (archive.smallDepot.size() > archive.visitedBy.size()) archive.visitedBy.resize(archive.smallDepot.size());
    }
    // The directory is read up to the first block that its chain or the file fails at: a file cut
    // short keeps the entries of the blocks before the cut, which often hold every entry.
    std::vector<u32> directory;
    const int chain = CollectChain(archive, directoryStart, directory);
    std::size_t readable = 0;
    while (readable < directory.size() && !BigBlock(archive, directory[readable]).Failed()) ++readable;
    if (readable == 0) return chain != 0 || !directory.empty() ? OleBadChain : OleNotCompound;
    archive.directoryBlocksRead = readable;
    archive.directoryDamaged = chain != 0 || readable < directory.size();
    directory.resize(readable);
    const u32 perBlock = archive.blockSize / EntrySize;
    archive.entries.assign(directory.size() * perBlock, OleDirEntry());
    for (std::size_t b = 0; b < directory.size(); ++b) {
      const ByteView block = BigBlock(archive, directory[b]);
      for (u32 i = 0; i < perBlock; ++i) {
        const i32 index = static_cast<i32>(b * perBlock + i);
        ReadEntry(block.Sub(static_cast<u64>(i) * EntrySize, EntrySize), index, archive.entries[index]);
        if (archive.entries[index].named && archive.entries[index].type == OleTypeRoot) archive.root = index;
      }
    }
    if (archive.entries.empty() || !Reorder(archive)) return OleNotCompound;
    // The small-block stream is the root's data, always in big blocks; a chain that fails leaves the
    // small blocks beyond it out, as a depot that fails does.
    if (!archive.smallDepot.empty()) {
      const OleDirEntry& root = archive.entries[archive.root];
      const u64 blocks = (static_cast<u64>(root.size) + archive.blockSize - 1) / archive.blockSize;
      if (WalkChain(archive, archive.bigDepot, root.startBlock, blocks, [&](u32 block) {
            archive.smallStreamBlocks.push_back(block);
            return 0;
          }) != 0)
        archive.smallBlocksDamaged = true;
    }
  } catch (const std::bad_alloc&) {
    return OleOutOfMemory;
  }
  return OleOpened;
}

const OleDirEntry& EntryOf(const OleDirCursor& cursor) {
  return cursor.directory->archive->entries[cursor.entry];
}

// Collects the bytes of a stream in runs of adjacent blocks and hands each run to the sink at once
// (sink(bytes, length): false when it cannot take them). The walk reads each block once: the pages of
// the file behind a run are given back once the sink has it, and a run is handed on at CopyStretch
// bytes at the latest, so that reading a stream takes the memory of a stretch of the file, not of the
// stream. The window that the next run's read would map again stays until the run after it, or the
// end of the walk (Finish), gives it back.
template <typename Sink>
class RunCollector {
 public:
  RunCollector(const MappedInput& file, Sink sink) : file_(file), base_(file.View().Bytes().data()), sink_(sink) {}
  bool Add(const u8* data, u64 length) {
    if (end_ != nullptr && data == end_ && static_cast<u64>(end_ - start_) < CopyStretch) {
      end_ += length;
      return true;
    }
    const bool taken = Flush();
    start_ = data;
    end_ = data + length;
    return taken;
  }
  bool Flush() {
    const std::size_t length = static_cast<std::size_t>(end_ - start_);
    const bool taken = length == 0 || sink_(start_, length);
    if (length != 0) {
      const u64 begin = static_cast<u64>(start_ - base_), end = static_cast<u64>(end_ - base_);
      if (begin != keptEnd_) GiveBackKept();
      if (keptBegin_ == keptEnd_) keptBegin_ = begin;
      keptEnd_ = end;
      const u64 before = end / MappedInput::FaultWindow * MappedInput::FaultWindow;
      if (before > keptBegin_) {
        file_.Forget(keptBegin_, before);
        keptBegin_ = before;
      }
    }
    start_ = end_ = nullptr;
    return taken;
  }
  // Hands on the last run and gives back what the runs kept; false when the sink could not take it.
  bool Finish() {
    const bool taken = Flush();
    GiveBackKept();
    return taken;
  }

 private:
  void GiveBackKept() {
    file_.Forget(keptBegin_, keptEnd_);
    keptBegin_ = keptEnd_ = 0;
  }

  const MappedInput& file_;
  const u8* base_;
  Sink sink_;
  const u8* start_ = nullptr;
  const u8* end_ = nullptr;
  u64 keptBegin_ = 0, keptEnd_ = 0;  // the pages handed on and not given back yet
};

}  // namespace

int OleOpenArchive(const char* fileName, OleArchive& archive) {
  archive.entries.clear();
  archive.root = 0;
  if (fileName != nullptr && !archive.file.Open(fileName)) return OleCannotOpen;
  return OpenArchive(archive);
}

std::unique_ptr<OleArchive> OleMountArchive(const char* fileName, int* error) {
  auto archive = std::make_unique<OleArchive>();
  const int opened = OleOpenArchive(fileName, *archive);
  if (opened == OleOpened) {
    Store(error, OleNoError);
    return archive;
  }
  switch (opened) {
    case OleCannotOpen:
    case OleNoTemporary:
      Store(error, OleErrorCreate);
      break;
    case OleBadChain:
      Store(error, OleErrorSeek);
      break;
    case OleNotCompound:
      Store(error, OleErrorNotCompound);
      break;
    case OleOutOfMemory:
      Store(error, OleErrorMemory);
      break;
    default:
      Store(error, OleErrorOther);
  }
  return nullptr;
}

OleDirectory OleOpenRootDir(OleArchive& archive, int* error) {
  OleDirectory directory;
  directory.archive = &archive;
  directory.storage = archive.root;
  directory.cursor.entry = archive.entries.empty() ? OleNoEntry : archive.entries[archive.root].child;
  Store(error, OleNoError);
  return directory;
}

OleDirCursor* OleFirstEntry(OleDirectory* directory) {
  if (directory == nullptr || directory->cursor.entry == OleNoEntry) return nullptr;
  directory->cursor.directory = directory;
  return &directory->cursor;
}

OleDirCursor* OleNextEntry(OleDirectory* directory) {
  if (OleFirstEntry(directory) == nullptr) return nullptr;
  directory->cursor.entry = EntryOf(directory->cursor).next;
  return OleFirstEntry(directory);
}

bool OleIsDirectory(const OleDirCursor* cursor) {
  return cursor != nullptr && EntryOf(*cursor).type == OleTypeStorage;
}

bool OleIsStream(const OleDirCursor* cursor) { return cursor != nullptr && EntryOf(*cursor).type == OleTypeStream; }

const OleDirEntry& OleEntryRecord(const OleDirCursor& cursor) { return EntryOf(cursor); }
u32 OleEntrySize(const OleDirCursor& cursor) { return EntryOf(cursor).size; }
u32 OleEntryCreationLow(const OleDirCursor& cursor) { return EntryOf(cursor).creationLow; }
u32 OleEntryModificationLow(const OleDirCursor& cursor) { return EntryOf(cursor).modificationLow; }
u32 OleEntryCreationHigh(const OleDirCursor& cursor) { return EntryOf(cursor).creationHigh; }
u32 OleEntryModificationHigh(const OleDirCursor& cursor) { return EntryOf(cursor).modificationHigh; }

std::optional<OleDirectory> OleOpenSubDir(const OleDirCursor& cursor, int* error) {
  if (!OleIsDirectory(&cursor)) {
    Store(error, OleErrorNotStorage);
    return std::nullopt;
  }
  OleDirectory directory;
  directory.archive = cursor.directory->archive;
  directory.storage = cursor.entry;
  directory.cursor.entry = EntryOf(cursor).child;
  Store(error, OleNoError);
  return directory;
}

namespace {

// What take returns to end a walk early without an error.
constexpr int StopWalk = -1;

// Hands the stream's bytes to take, block by block, in order (its size, or fewer when its chain ends
// early); take returns an error number, 0 to go on.
template <typename Take>
int WalkStream(const OleArchive& archive, const OleDirEntry& entry, Take take) {
  if (entry.type != OleTypeStream) return OleErrorNotStream;
  u64 left = entry.size;
  if (entry.size >= OleSmallStreamLimit) {
    const u64 blocks = (left + archive.blockSize - 1) / archive.blockSize;
    return WalkChain(archive, archive.bigDepot, entry.startBlock, blocks, [&](u32 block) {
      const ByteView data = BigBlock(archive, block);
      if (data.Failed()) return static_cast<int>(OleErrorRead);
      const u64 length = std::min<u64>(left, archive.blockSize);
      left -= length;
      return take(data.Bytes().data(), length);
    });
  }
  if (entry.size == 0) return 0;
  // Below the limit the stream lies in small blocks, which only a small-block depot can name.
  if (archive.smallDepot.empty()) return OleBadChain;
  const u64 blocks = (left + OleSmallBlockSize - 1) / OleSmallBlockSize;
  const u32 perBig = archive.blockSize / OleSmallBlockSize;
  return WalkChain(archive, archive.smallDepot, entry.startBlock, blocks, [&](u32 block) {
    const u32 big = block / perBig;
    if (big >= archive.smallStreamBlocks.size()) return static_cast<int>(OleErrorRead);
    const ByteView data = BigBlock(archive, archive.smallStreamBlocks[big])
                              .Sub(static_cast<u64>(block % perBig) * OleSmallBlockSize, OleSmallBlockSize);
    if (data.Failed()) return static_cast<int>(OleErrorRead);
    const u64 length = std::min<u64>(left, OleSmallBlockSize);
    left -= length;
    return take(data.Bytes().data(), length);
  });
}

}  // namespace

namespace {

// What a copy gave: the chain's error (or a failed write's), whether every write went through, and
// how many bytes of the stream it handed on.
struct Copied {
  int error = 0;
  bool written = true;
  u64 bytes = 0;
};

Copied CopyBlocks(OleArchive& archive, const OleDirEntry& entry, FILE* out) {
  Copied copied;
  RunCollector runs(archive.file, [out](const u8* data, std::size_t length) {
    return std::fwrite(data, 1, length, out) == length;
  });
  copied.error = WalkStream(archive, entry, [&](const u8* bytes, u64 length) {
    copied.bytes += length;
    if (runs.Add(bytes, length)) return 0;
    copied.written = false;
    return static_cast<int>(OleErrorWrite);
  });
  if (!runs.Finish()) copied.written = false;
  if (!copied.written && copied.error == 0) copied.error = OleErrorWrite;
  return copied;
}

}  // namespace

int OleCopyStream(OleArchive& archive, const OleDirEntry& entry, FILE* out) {
  return CopyBlocks(archive, entry, out).error;
}

OleStreamReach OleMeasureStream(const OleArchive& archive, const OleDirEntry& entry) {
  OleStreamReach reach;
  const u64 blockSize = entry.size >= OleSmallStreamLimit ? archive.blockSize : OleSmallBlockSize;
  reach.blocks = (static_cast<u64>(entry.size) + blockSize - 1) / blockSize;
  reach.error = WalkStream(archive, entry, [&](const u8*, u64 length) {
    ++reach.readable;
    reach.bytes += length;
    return 0;
  });
  return reach;
}

int OleReadStream(const OleArchive& archive, const OleDirEntry& entry, std::vector<u8>& bytes, u64 offset,
                  u64 length) {
  bytes.clear();
  // The size is the entry's word: the stretch is held to it, the reservation to what the file holds.
  const u64 begin = std::min<u64>(offset, entry.size);
  const u64 end = begin + std::min<u64>(length, entry.size - begin);
  bytes.reserve(static_cast<std::size_t>(std::min(end - begin, archive.file.View().Size())));
  RunCollector runs(archive.file, [&bytes](const u8* data, std::size_t count) {
    bytes.insert(bytes.end(), data, data + count);
    return true;
  });
  // Where the block handed on lies in the stream; the walk stops once the stretch is read.
  u64 at = 0;
  const int error = WalkStream(archive, entry, [&](const u8* data, u64 count) {
    const u64 from = std::max(at, begin), to = std::min(at + count, end);
    if (from < to) runs.Add(data + (from - at), to - from);
    at += count;
    return at >= end ? StopWalk : 0;
  });
  runs.Finish();
  return error == StopWalk ? 0 : error;
}

std::optional<OleDirEntry> OleRootEntry(OleArchive& archive, const char* name, u8 type) {
  OleDirectory root = OleOpenRootDir(archive, nullptr);
  for (OleDirCursor* cursor = OleFirstEntry(&root); cursor != nullptr; cursor = OleNextEntry(&root))
    if (OleEntryRecord(*cursor).type == type && std::strcmp(OleEntryRecord(*cursor).name, name) == 0)
      return OleEntryRecord(*cursor);
  return std::nullopt;
}

std::unique_ptr<OleStreamHandle> OleOpenStream(const OleDirCursor& cursor, int* error, const DynString& prefix,
                                               const char* suffix) {
  if (!OleIsStream(&cursor)) {
    Store(error, OleErrorNotStream);
    return nullptr;
  }
  auto handle = std::make_unique<OleStreamHandle>();
  handle->entry = cursor.entry;
  handle->archive = cursor.directory->archive;
  handle->size = EntryOf(cursor).size;
  handle->copy = std::make_unique<NestedCopy>();
  FILE* out = handle->copy->CreateUnique(prefix, suffix);
  if (out == nullptr) {
    Store(error, OleErrorCreate);
    return nullptr;
  }
  Copied copied = CopyBlocks(*handle->archive, EntryOf(cursor), out);
  if (std::fclose(out) != 0) copied.written = false;
  if (!copied.written) copied.error = OleErrorWrite;
  // A chain that fails after the stream's first block leaves a copy of what lies before the failure:
  // a document cut there still holds its first part.
  if (copied.written && copied.error != 0 && copied.error != OleErrorNotStream && copied.bytes > 0) {
    handle->damage = copied.error;
    copied.error = OleNoError;
  }
  Store(error, copied.error);
  if (copied.error != 0) return nullptr;
  return handle;
}

std::unique_ptr<OleStreamHandle> OleOpenStreamByName(OleDirectory* directory, const char* name, int* error,
                                                     const DynString& prefix, const char* suffix) {
  for (OleDirCursor* cursor = OleFirstEntry(directory); cursor != nullptr; cursor = OleNextEntry(directory)) {
    if (OleIsStream(cursor) && std::strcmp(OleEntryRecord(*cursor).name, name) == 0)
      return OleOpenStream(*cursor, error, prefix, suffix);
  }
  Store(error, OleErrorNoSuchEntry);
  return nullptr;
}

std::unique_ptr<OleStreamHandle> OleOpenRootStream(OleArchive& archive, const char* name, int* error,
                                                   const DynString& prefix, const char* suffix) {
  OleDirectory root = OleOpenRootDir(archive, error);
  return OleOpenStreamByName(&root, name, error, prefix, suffix);
}

std::optional<OleDirectory> OleOpenDirByName(OleArchive& archive, const char* name, int* error) {
  OleDirectory root = OleOpenRootDir(archive, error);
  for (OleDirCursor* cursor = OleFirstEntry(&root); cursor != nullptr; cursor = OleNextEntry(&root)) {
    if (OleIsDirectory(cursor) && std::strcmp(OleEntryRecord(*cursor).name, name) == 0)
      return OleOpenSubDir(*cursor, error);
  }
  Store(error, OleErrorNoSuchEntry);
  return std::nullopt;
}

int OleCloseStream(std::unique_ptr<OleStreamHandle>& handle, int* error) {
  if (handle == nullptr) return 2;
  handle.reset();
  Store(error, OleNoError);
  return 0;
}

int OleCloseArchive(std::unique_ptr<OleArchive>& archive, int* error) {
  if (archive == nullptr) return 2;
  archive.reset();
  Store(error, OleNoError);
  return 0;
}

void OleDumpEntry(const OleDirCursor* cursor, FILE* stream) {
  if (cursor == nullptr || stream == nullptr) return;
  const OleDirEntry& entry = EntryOf(*cursor);
  const char* kind = entry.type == OleTypeStorage ? "DIR " : entry.type == OleTypeStream ? "FILE" : "????";
  std::fprintf(stream, "%s %7u %08x-%08x %08x-%08x", kind, entry.size, entry.creationHigh, entry.creationLow,
               entry.modificationHigh, entry.modificationLow);
  const u8 first = static_cast<u8>(entry.name[0]);
  if (first >= 32 && first <= 126)
    std::fprintf(stream, " '%s'\n", entry.name);
  else
    std::fprintf(stream, " '\\x%02x%s'\n", first, first == 0 ? "" : entry.name + 1);
}

void OleDumpTree(OleDirectory* directory, FILE* stream) {
  for (OleDirCursor* cursor = OleFirstEntry(directory); cursor != nullptr; cursor = OleNextEntry(directory)) {
    OleDumpEntry(cursor, stream);
    if (std::optional<OleDirectory> storage = OleIsDirectory(cursor) ? OleOpenSubDir(*cursor, nullptr) : std::nullopt)
      OleDumpTree(&*storage, stream);
  }
}

void OleDumpArchive(OleArchive& archive, int* error) {
  OleDirectory root = OleOpenRootDir(archive, error);
  OleDumpTree(&root, stdout);
}

const OleDirEntry& OleDirOwnEntry(const OleDirectory& directory) {
  return directory.archive->entries[directory.storage];
}
