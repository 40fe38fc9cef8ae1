#pragma once
// The structures of MS Word documents that the Word reader walks: the File Information Block
// (`FIB`) of Word 2, Word 6/95 and Word 97, the piece table (`CLX`) that maps character positions
// (CP) to positions in the main stream (FC), the bin tables that find the formatted disk page (`FKP`)
// of a position, and those 512-byte pages of paragraph and character runs with a one-page cache of
// each kind.
//
// The main stream ("WordDocument", or a whole Word 2 file) holds the FIB, the text and the pages;
// the table stream ("1Table"/"0Table"; in Word 6/95 and Word 2 the main stream itself) the piece
// table, the bin tables, the style sheet and the section table. Both are bounded views: every count
// and length read from a FIB or a table is held to the bytes that are really there.
//
// What the real documents show (tools/word_structures_table.py reads the corpus with olefile):
// - Word 97 FIBs have csw 14 and cslw 22, so the 93 pairs start at byte 154; pieces of 8-bit text
//   have bit 30 set in their fc (0x40001000: text at 0x800).
// - Word 2 stores its pairs as a 4-byte fc and a 2-byte lcb from byte 88 on, pairs 0 and 1 too (slot
//   7 is no Word 97 pair), and pnChpFirst, pnPapFirst, cpnBteChp, cpnBtePap at 318-324; its bin
//   tables have 2-byte entries.
// - Word 6/95 keep the style sheet, the section table and the bin tables in the main stream.
// - A protected document (fEncrypted) has ciphertext past byte 68 of its FIB: nothing may be sized
//   from it.
#include <array>
#include <vector>

#include "readers/office/WordProperties.h"
#include "utils/ByteView.h"
#include "utils/MappedInput.h"
#include "utils/typedfs.h"

// A position and a length in the table stream.
struct FcLcb {
  u32 fc = 0;
  u32 lcb = 0;
};

// The pairs the Word reader uses, by their index in the published order.
enum FibPair : int {
  PairStshf = 1,
  PairPlcfSed = 6,
  PairPlcfBteChpx = 12,
  PairPlcfBtePapx = 13,
  PairSttbfffn = 15,
  PairClx = 33,
  PairPlcSpaMom = 40,
  PairPlcSpaHdr = 41,
  PairDggInfo = 50,
  PairModificationTime = 87,  // one 64-bit value
};
constexpr int FibPairCount = 93;

struct FIB {
  u16 wIdent = 0, nFib = 0, nProduct = 0, lid = 0, pnNext = 0;
  bool fDot = false, fGlsy = false, fComplex = false, fHasPic = false;
  u8 cQuickSaves = 0;
  bool fEncrypted = false, fWhichTblStm = false, fReadOnlyRecommended = false, fWriteReservation = false,
       fExtChar = false, fLoadOverride = false, fFarEast = false, fCrypto = false;
  u16 nFibBack = 0;
  u32 lKey = 0;
  u8 envr = 0;
  bool fMac = false, fEmptySpecial = false, fLoadOverridePrivate = false, fFutureSavedUndo = false,
       fWord97Saved = false;
  u16 chs = 0, chsTables = 0;
  u32 fcMin = 0, fcMac = 0;
  u16 csw = 0;
  u16 wMagicCreated = 0, wMagicRevised = 0, wMagicCreatedPrivate = 0, wMagicRevisedPrivate = 0;
  u16 pnFbpChpFirst_W6 = 0, pnChpFirst_W6 = 0, cpnBteChp_W6 = 0, pnFbpPapFirst_W6 = 0, pnPapFirst_W6 = 0,
      cpnBtePap_W6 = 0, pnFbpLvcFirst_W6 = 0, pnLvcFirst_W6 = 0, cpnBteLvc_W6 = 0, lidFE = 0;
  u16 cslw = 0;
  u32 cbMac = 0, lProductCreated = 0, lProductRevised = 0;
  u32 ccpText = 0, ccpFtn = 0, ccpHdd = 0, ccpMcr = 0, ccpAtn = 0, ccpEdn = 0, ccpTxbx = 0, ccpHdrTxbx = 0;
  u32 pnFbpChpFirst = 0, pnChpFirst = 0, cpnBteChp = 0, pnFbpPapFirst = 0, pnPapFirst = 0, cpnBtePap = 0,
      pnFbpLvcFirst = 0, pnLvcFirst = 0, cpnBteLvc = 0, fcIslandFirst = 0, fcIslandLim = 0;
  u16 cfclcb = 0;
  std::array<FcLcb, FibPairCount> pairs{};

  const FcLcb& Pair(FibPair pair) const { return pairs[pair]; }
};

void InitFib(FIB& fib);
// Each clears the record and reads the layout of its version from the start of the main stream:
// 898 bytes of Word 97, 682 of Word 6/95, 326 of Word 2 (fields beyond the stream read as 0).
void ReadFibWord97(FIB& fib, const ByteView& main);
void ReadFibWord6(FIB& fib, const ByteView& main);
void ReadFibWord2(FIB& fib, const ByteView& main);

// The bit of a stored FC that marks 8-bit text.
constexpr u32 EightBitText = 0x40000000;

// A stored FC: with bit 30 set, 8-bit text at (fc without bit 30) / 2; else fc itself. Inline: it
// runs for every boundary of every formatting page looked up.
inline u32 NormaliseFc(u32 fc, bool* eightBit = nullptr) {
  const bool narrow = (fc & EightBitText) != 0;
  if (eightBit != nullptr) *eightBit = narrow;
  return narrow ? (fc & ~EightBitText) / 2 : fc;
}

// A piece descriptor.
struct PCD {
  u8 flags = 0;
  u8 fn = 0;
  u32 fc = 0;  // as stored, bit 30 included
  PRM prm;
};

// The piece table: piece i covers positions[i] <= cp < positions[i + 1].
struct CLX {
  std::vector<PCD> pieces;
  std::vector<u32> positions;
  std::vector<std::vector<u8>> grpprls;

  u32 PieceCount() const { return static_cast<u32>(pieces.size()); }
};

void InitClx(CLX& clx);
void FreeClx(CLX& clx);
// Reads the CLX of lcbClx bytes at fcClx: grpprl blocks (type 1) and the piece table (type 2); any
// other type byte, or a block that does not fit the CLX, ends it with what was read. Word 6/95 and
// Word 2 pieces without fExtChar hold 8-bit text at their stored position.
void ReadClx(int version, CLX& clx, u32 fcClx, u32 lcbClx, bool fExtChar, const ByteView& table);
// The piece table of lcb bytes at the view's cursor: (lcb - 4) / 12 pieces, none below 4 bytes.
void ReadPieceTable(CLX& clx, ByteView plcf);
void ReadPieceDescriptor(PCD& pcd, ByteView& source);
// One piece over all the stories (ccpText, ccpFtn ... ccpHdrTxbx) at fcMin, for a document without a
// piece table.
void MakeSinglePieceClx(CLX& clx, const FIB& fib);
// 1 for an 8-bit piece, 0 for a 16-bit one, -1 when there is no piece i; its FC bounds.
int PieceFcBounds(u64& begin, u64& end, const CLX& clx, u32 i);
int PieceCpBounds(u32& begin, u32& end, const CLX& clx, u32 i);
u64 PieceFcEnd(u32 i, const CLX& clx);
bool FcInPiece(u64 fc, const CLX& clx, u32 i);
// The piece holding cp, -1 for none.
int PieceOfCp(u32 cp, const CLX& clx);
// The FC of cp; a cp beyond the last piece is counted on from the last piece. 0 without pieces.
u64 CpToFc(u32 cp, const CLX& clx);

// A bin table entry: the page number (in Word 97 the low 22 bits of the stored value) and the
// stored value's upper 10 bits.
struct BTE {
  u32 pn = 0;
  u16 high = 0;
};
void InitBte(BTE& bte);
void ReadBteWord97(BTE& bte, ByteView& source);

struct BinTable {
  std::vector<BTE> btes;
  std::vector<u32> fcs;  // count + 1
  u32 Count() const { return static_cast<u32>(btes.size()); }
};
// The bin table of lcb bytes at fc: 2-byte entries (Word 6/95, Word 2) or 4-byte ones (Word 97).
// No table for an lcb below 4 or one that reaches past the stream. Gives 0.
int ReadBtePlcfWord6(BinTable& table, u32 fc, u32 lcb, const ByteView& stream);
int ReadBtePlcfWord97(BinTable& table, u32 fc, u32 lcb, const ByteView& stream);
// 1 without a table; else 0 and the entry whose interval holds fc, or the last entry.
int BteOfFc(BTE& bte, u32 fc, const BinTable& table);

constexpr u32 FkpPageSize = 512;

// A paragraph run's entry: its exceptions' offset and paragraph height.
struct BX {
  u8 offset = 0;
  PHE phe;
};

// One formatted disk page, read.
struct FKP {
  std::vector<u32> boundaries;  // crun + 1, as stored
  std::vector<BX> bx;           // paragraph pages
  std::vector<u8> offsets;      // character pages
  std::vector<PAPX> papx;
  std::vector<CHPX> chpx;
  u8 crun = 0;
};
void InitPapxFkp(FKP& fkp);
void InitChpxFkp(FKP& fkp);
void FreePapxFkp(FKP& fkp);
void FreeChpxFkp(FKP& fkp);

// The last page read of one kind; page 0 is none. The pages read tell whether the cache served.
// A reader whose main stream is a mapped file names it in source: the pages the lookups have left
// are then given back to the system, a stretch of adjacent pages at a time, so that a walk through
// the document does not keep every page it read (the walk reads them again from the file should it
// come back to them).
struct FkpCache {
  u32 page = 0;
  FKP fkp;
  u32 pagesRead = 0;
  const MappedInput* source = nullptr;
  u64 keptFrom = 0;  // where the pages read and not given back yet begin
};
// The page of that number, read from the main stream unless the cache holds it. A page beyond the
// stream is empty; the run count is held to what the page can hold (29 paragraph runs of Word 97,
// 46 of the older versions, 101 character runs).
const FKP& ReadPapxFkp(int version, FkpCache& cache, u32 page, const ByteView& main);
const FKP& ReadChpxFkp(FkpCache& cache, u32 page, const ByteView& main);
// Empties the cache, for the next document.
void FreeFkpCache(FkpCache& cache);

// The run (1 to crun) whose normalised boundary equals fc; 1 when none does.
u32 FkpRunOfFc(const FKP& fkp, u32 fc);
// fc + 1 when fc is a boundary, else the largest boundary below fc; 0 when there is none.
u32 FkpBoundaryBefore(const FKP& fkp, u32 fc);
// The smallest boundary above fc; 0xFFFFFFFF when there is none.
u32 FkpBoundaryAfter(const FKP& fkp, u32 fc);
