#pragma once
// OLE2 compound files, read only: the header, the big- and small-block depots, the directory of
// storages and streams, and single streams copied out whole for the readers to read as files of
// their own. Nothing is ever written into a compound file.
//
// The archive reads the file's bytes in place (a mapped file or bytes its caller keeps), so that the
// memory an open archive takes grows with its depots and directory only; the small-block stream is
// read where it lies, through the list of its blocks. Every chain of blocks is walked once at most:
// a chain that comes back to a block it visited, or that names a block outside the depot, is a bad
// chain, never an endless walk or a read outside the file.
//
// Failures are numbers, never messages: the open gives the numbers of OleOpenError, every other
// operation those of OleError through an optional out-argument.
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/RunFiles.h"
#include "utils/ByteView.h"
#include "utils/DynString.h"
#include "utils/MappedInput.h"
#include "utils/typedfs.h"


// What OleOpenArchive gives.
enum OleOpenError : int {
  OleOpened = 0,
  OleCannotOpen = 4,     // the file cannot be opened, or no file was given
  OleBadChain = 5,       // a read past the file's end, or a chain with a free or depot mark, a
                         // block outside the depot or a block visited twice (for the directory:
                         // at its first block)
  OleNoTemporary = 7,    // no temporary file (kept for the callers' table; the open makes none)
  OleNotCompound = 9,    // no signature, a block size other than 512 or 4096, or a directory
                         // that links to an empty, missing or already visited entry
  OleOutOfMemory = 10,
};

// What the other operations give.
enum OleError : int {
  OleNoError = 0,
  OleErrorMemory = 1,
  OleErrorCreate = 2,
  OleErrorClose = 3,
  OleErrorRead = 4,
  OleErrorWrite = 5,
  OleErrorRemove = 6,
  OleErrorTempName = 7,
  OleErrorNotCompound = 10,
  OleErrorSeek = 11,
  OleErrorNotStorage = 12,
  OleErrorNotStream = 13,
  OleErrorNoSuchEntry = 14,
  OleErrorOther = 21,
};

enum OleEntryType : u8 { OleTypeStorage = 1, OleTypeStream = 2, OleTypeRoot = 5 };

// Chain marks in a depot.
constexpr u32 OleEndOfChain = 0xFFFFFFFE;  // -2
constexpr u32 OleFreeBlock = 0xFFFFFFFF;   // -1
constexpr u32 OleDepotBlock = 0xFFFFFFFD;  // -3
constexpr i32 OleNoEntry = -1;

// Streams below this size lie in 64-byte small blocks.
constexpr u32 OleSmallStreamLimit = 4096;
constexpr u32 OleSmallBlockSize = 64;

// One directory entry as the archive keeps it.
struct OleDirEntry {
  // The low byte of each UTF-16 unit of the stored name, terminated: at most 31 characters.
  char name[32] = {};
  // Whether the name's stored length is not 0; an entry without is an empty slot, and nothing else
  // of it is taken from the file. A name of the terminator alone is a name.
  bool named = false;
  u8 type = 0;
  u32 size = 0;
  // The right sibling as read; after the directory is put in order, the next entry of the same
  // storage.
  i32 next = OleNoEntry;
  i32 child = OleNoEntry;
  // 0 for the root and its siblings, one more for each storage below.
  u16 level = 0;
  u32 creationLow = 0, modificationLow = 0, creationHigh = 0, modificationHigh = 0;
  u32 startBlock = OleEndOfChain;
  // The left sibling as read; none once the directory is in order.
  i32 previous = OleNoEntry;
  i32 ownIndex = 0;
};

// One open compound file.
struct OleArchive {
  // The compound file: opened by OleOpenArchive from a name, or bytes the caller put here
  // (Borrow) before the open.
  MappedInput file;
  std::vector<OleDirEntry> entries;
  i32 root = 0;
  // 512, or 4096 for the files whose header says so.
  u32 blockSize = 512;
  // The next-block numbers of every big block, and of every small block (empty: no small-block depot).
  std::vector<u32> bigDepot;
  std::vector<u32> smallDepot;
  // The big blocks that hold the small-block stream, in order.
  std::vector<u32> smallStreamBlocks;
  // Whether the small-block depot or stream could be read only in part: the small streams whose
  // blocks lie beyond cannot be read.
  bool smallBlocksDamaged = false;
  // Whether the directory's chain failed (ran past the file, looped) after some of its blocks: the
  // entries of the blocks read before the failure are the directory.
  bool directoryDamaged = false;
  std::size_t directoryBlocksRead = 0;
  // The links of the entries read that named an entry past the cut: each was left out, and what it
  // led to with it.
  std::size_t directoryLinksLost = 0;
  // Per big block, the number of the last chain walk that visited it: a walk meets its own number
  // again only on a block it has already been to.
  mutable std::vector<u32> visitedBy;
  mutable u32 walkNumber = 0;
};

// One storage being walked: its entry and the cursor, which only moves forward.
struct OleDirectory;

struct OleDirCursor {
  i32 entry = OleNoEntry;
  OleDirectory* directory = nullptr;
};

struct OleDirectory {
  i32 storage = OleNoEntry;
  OleDirCursor cursor;
  OleArchive* archive = nullptr;
};

// One stream copied out: its entry, the copy, its size, the archive and the reading position.
struct OleStreamHandle {
  i32 entry = OleNoEntry;
  std::unique_ptr<NestedCopy> copy;
  u64 size = 0;
  OleArchive* archive = nullptr;
  u64 position = 0;
  // The error of a chain that failed after the stream's first block: the copy holds the blocks
  // before the failure. 0 when the copy holds what the chain gives.
  int damage = 0;
};

// How far a stream's chain reaches: the blocks its size takes (512 or 4096 bytes, 64 below the
// small-stream limit), and those before the first one that the chain or the file fails at (a free
// mark, a loop, a block past the file's end) or where an end mark comes before the size is used up.
struct OleStreamReach {
  u64 blocks = 0;
  u64 readable = 0;
  u64 bytes = 0;  // what the readable blocks hold of the stream
  int error = 0;  // the chain's failure, as a copy gives it; 0 for one that ends early or is whole
  bool Whole() const { return readable == blocks; }
};

// 1. Opens the compound file of that name into archive, or, with no name, the bytes already in
// archive.file; gives an OleOpenError.
int OleOpenArchive(const char* fileName, OleArchive& archive);
// 2. A new archive of the named file, or null with the number mapped to OleError (4 and 7 to 2,
// 5 to 11, 9 to 10, 10 to 1, others to 21).
std::unique_ptr<OleArchive> OleMountArchive(const char* fileName, int* error);
// 3. The root storage, its cursor on the root's first entry.
OleDirectory OleOpenRootDir(OleArchive& archive, int* error);
// 4. The cursor, or null when the directory is null or its walk has ended. It does not rewind.
OleDirCursor* OleFirstEntry(OleDirectory* directory);
// 5. Moves to the next entry of the storage; null at the end (where the cursor then stays).
OleDirCursor* OleNextEntry(OleDirectory* directory);
// 6. Whether the entry is a storage, or a stream (the root is neither).
bool OleIsDirectory(const OleDirCursor* cursor);
bool OleIsStream(const OleDirCursor* cursor);
// 7. The entry under the cursor, its size and its times.
const OleDirEntry& OleEntryRecord(const OleDirCursor& cursor);
u32 OleEntrySize(const OleDirCursor& cursor);
u32 OleEntryCreationLow(const OleDirCursor& cursor);
u32 OleEntryModificationLow(const OleDirCursor& cursor);
u32 OleEntryCreationHigh(const OleDirCursor& cursor);
u32 OleEntryModificationHigh(const OleDirCursor& cursor);
// 8. The storage under the cursor, its cursor on its first entry; error 12 when it is no storage.
std::optional<OleDirectory> OleOpenSubDir(const OleDirCursor& cursor, int* error);
// Writes the stream's bytes to out (its size, or fewer when its chain ends early or fails: then the
// blocks before the failure); an OleError (13 no stream, 4 a block outside the file, 5 a bad chain
// or a failed write). The pages of the file that the copy read are given back behind it.
int OleCopyStream(OleArchive& archive, const OleDirEntry& entry, FILE* out);
// How far the stream's chain reaches; reads nothing of the stream.
OleStreamReach OleMeasureStream(const OleArchive& archive, const OleDirEntry& entry);
// The stream's bytes from offset on, length of them at most, into memory (fewer when the stream or its
// chain ends early); an OleError as OleCopyStream gives. The walk ends with the stretch, and the
// pages of the file it read are given back behind it, as a copy's are.
int OleReadStream(const OleArchive& archive, const OleDirEntry& entry, std::vector<u8>& bytes, u64 offset = 0,
                  u64 length = ~u64{0});
// The first entry of that name and type among the root's entries.
std::optional<OleDirEntry> OleRootEntry(OleArchive& archive, const char* name, u8 type);
// 9. Copies the stream under the cursor into a new private file: prefix, six characters that make
// it unique, suffix. Null with an OleError when it cannot (2: the file cannot be made); a failed
// copy leaves no file behind. A stream whose chain fails after its first block is copied up to the
// failure, which the handle's damage names.
std::unique_ptr<OleStreamHandle> OleOpenStream(const OleDirCursor& cursor, int* error, const DynString& prefix,
                                               const char* suffix);
// 10. The first stream of exactly that name in the storage (error 14 when none).
std::unique_ptr<OleStreamHandle> OleOpenStreamByName(OleDirectory* directory, const char* name, int* error,
                                                     const DynString& prefix, const char* suffix);
// 11. The same among the root's entries.
std::unique_ptr<OleStreamHandle> OleOpenRootStream(OleArchive& archive, const char* name, int* error,
                                                   const DynString& prefix, const char* suffix);
// 12. The first storage of that name among the root's entries (error 14 when none).
std::optional<OleDirectory> OleOpenDirByName(OleArchive& archive, const char* name, int* error);
// 13. Removes the stream's copy and lets the handle go: 0, or 2 for no handle.
int OleCloseStream(std::unique_ptr<OleStreamHandle>& handle, int* error);
// 15. Lets the archive's file, depots and entries go: 0, or 2 for no archive.
int OleCloseArchive(std::unique_ptr<OleArchive>& archive, int* error);
// 16. One line for the entry: "DIR ", "FILE" or "????", the size, the two times and the name.
void OleDumpEntry(const OleDirCursor* cursor, FILE* stream);
// Every entry of the storage in walking order, each storage followed by its own entries.
void OleDumpTree(OleDirectory* directory, FILE* stream);
// The whole tree of the archive on standard output.
void OleDumpArchive(OleArchive& archive, int* error);
// The storage's own entry.
const OleDirEntry& OleDirOwnEntry(const OleDirectory& directory);
