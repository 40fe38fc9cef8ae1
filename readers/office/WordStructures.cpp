/*
 * Decodes the fixed file headers of three Word versions into one record, then the tables that lead
 * from a character position to its text and formatting. A header reader fills the FIB; its pairs
 * say where the CLX and the bin tables lie. CpToFc turns a CP into a stream position through the
 * pieces, BteOfFc turns that position into a page number, and the page readers decode that page
 * into the caller's FkpCache. Stored positions keep their 8-bit mark until NormaliseFc removes it
 * at comparison or conversion. State lives in the records passed in, so one cache serves one
 * document until it is emptied.
 */
#include "readers/office/WordStructures.h"

#include <algorithm>

namespace {

// The pairs of Word 6/95 as runs of consecutive indices at their offsets.
struct PairRun {
  u32 offset;
  int first, last;
};
// Each pair takes 8 bytes, so 38 pairs from 88 end at 392, before the page numbers read at 394,
// and the last 17 from 546 end at 682, the size of this header. Pairs outside the runs (40, 41,
// 50, 55 and those from 73 on) keep the zeros of InitFib.
constexpr PairRun Word6Pairs[] = {{88, 0, 37}, {402, 38, 39}, {434, 42, 49}, {506, 51, 54}, {546, 56, 72}};

// The view is passed by value, so the caller's cursor does not move. The range must lie inside
// pairs, as the index is not checked here.
void ReadPairs(FIB& fib, ByteView fields, int first, int last) {
  for (int i = first; i <= last; ++i) {
    fib.pairs[i].fc = fields.LE32();
    fib.pairs[i].lcb = fields.LE32();
  }
}

// The low byte of the flag word holds the same four flags and the quick-save count in every version.
void ReadLowFlags(FIB& fib, u8 low) {
  fib.fDot = (low & 0x01) != 0;
  fib.fGlsy = (low & 0x02) != 0;
  fib.fComplex = (low & 0x04) != 0;
  fib.fHasPic = (low & 0x08) != 0;
  // The count is the upper four bits, 0 to 15: a low byte of 0x34 gives fComplex and a count of 3.
  fib.cQuickSaves = low >> 4;
}

// The fields of bytes 0 to 9 and the flag word's low byte, shared by every version.
ByteView ReadFibStart(FIB& fib, const ByteView& main, u64 size) {
  InitFib(fib);
  // The view ends with the version's own header, so later reads cannot take the bytes behind it
  // for fields.
  ByteView fields = main.Sub(0, std::min<u64>(size, main.Size()));
  fib.wIdent = fields.LE16();
  fib.nFib = fields.LE16();
  fib.nProduct = fields.LE16();
  fib.lid = fields.LE16();
  fib.pnNext = fields.LE16();
  return fields;
}

// A view of the count bytes at offset in stream, or of as many as it holds.
ByteView Within(const ByteView& stream, u32 offset, u32 count) {
  // Tested before the subtraction below, which would wrap for an offset beyond the stream. The
  // empty view makes the block loop of ReadClx end at once.
  if (offset >= stream.Size()) return ByteView();
  return stream.Sub(offset, std::min<u64>(count, stream.Size() - offset));
}

}  // namespace

void InitFib(FIB& fib) { fib = FIB(); }

// The fields are read in file order without a seek, so each read depends on the width of all those
// before it. The start and flags end at byte 32, csw and 14 words at 62, cslw and 22 longs at 152,
// and cfclcb at 154, where 93 pairs of 8 bytes fill the header up to 898.
void ReadFibWord97(FIB& fib, const ByteView& main) {
  ByteView fields = ReadFibStart(fib, main, 898);
  const u16 flags = fields.LE16();
  ReadLowFlags(fib, static_cast<u8>(flags));
  fib.fEncrypted = (flags & 0x0100) != 0;
  fib.fWhichTblStm = (flags & 0x0200) != 0;
  fib.fReadOnlyRecommended = (flags & 0x0400) != 0;
  fib.fWriteReservation = (flags & 0x0800) != 0;
  fib.fExtChar = (flags & 0x1000) != 0;
  fib.fLoadOverride = (flags & 0x2000) != 0;
  fib.fFarEast = (flags & 0x4000) != 0;
  fib.fCrypto = (flags & 0x8000) != 0;
  fib.nFibBack = fields.LE16();
  fib.lKey = fields.LE32();
  fib.envr = fields.U8();
  const u8 more = fields.U8();
  fib.fMac = (more & 0x01) != 0;
  fib.fEmptySpecial = (more & 0x02) != 0;
  fib.fLoadOverridePrivate = (more & 0x04) != 0;
  fib.fFutureSavedUndo = (more & 0x08) != 0;
  fib.fWord97Saved = (more & 0x10) != 0;
  fib.chs = fields.LE16();
  fib.chsTables = fields.LE16();
  fib.fcMin = fields.LE32();
  fib.fcMac = fields.LE32();
  fib.csw = fields.LE16();
  // The list is in file order, and adding, dropping or moving a member shifts every later field.
  // The loop's length comes from the list, while csw is only stored.
  for (u16* value : {&fib.wMagicCreated, &fib.wMagicRevised, &fib.wMagicCreatedPrivate, &fib.wMagicRevisedPrivate,
                     &fib.pnFbpChpFirst_W6, &fib.pnChpFirst_W6, &fib.cpnBteChp_W6, &fib.pnFbpPapFirst_W6,
                     &fib.pnPapFirst_W6, &fib.cpnBtePap_W6, &fib.pnFbpLvcFirst_W6, &fib.pnLvcFirst_W6,
                     &fib.cpnBteLvc_W6, &fib.lidFE})
    *value = fields.LE16();
  fib.cslw = fields.LE16();
  for (u32* value : {&fib.cbMac, &fib.lProductCreated, &fib.lProductRevised, &fib.ccpText, &fib.ccpFtn,
                     &fib.ccpHdd, &fib.ccpMcr, &fib.ccpAtn, &fib.ccpEdn, &fib.ccpTxbx, &fib.ccpHdrTxbx,
                     &fib.pnFbpChpFirst, &fib.pnChpFirst, &fib.cpnBteChp, &fib.pnFbpPapFirst, &fib.pnPapFirst,
                     &fib.cpnBtePap, &fib.pnFbpLvcFirst, &fib.pnLvcFirst, &fib.cpnBteLvc, &fib.fcIslandFirst,
                     &fib.fcIslandLim})
    *value = fields.LE32();
  fib.cfclcb = fields.LE16();
  ReadPairs(fib, fields.Rest(), 0, FibPairCount - 1);
}

// Unlike the Word 97 layout, this one has gaps, so the reader seeks to each group. The page
// numbers go to the _W6 fields, as they have 2 bytes.
void ReadFibWord6(FIB& fib, const ByteView& main) {
  ByteView fields = ReadFibStart(fib, main, 682);
  const u16 flags = fields.LE16();
  ReadLowFlags(fib, static_cast<u8>(flags));
  fib.fEncrypted = (flags & 0x0100) != 0;
  fib.fReadOnlyRecommended = (flags & 0x0400) != 0;
  fib.fWriteReservation = (flags & 0x0800) != 0;
  fib.fExtChar = (flags & 0x1000) != 0;
  fib.nFibBack = fields.LE16();
  fib.lKey = fields.LE32();
  fib.envr = fields.U8();
  // Keeps chs at byte 20; the skipped byte is the one that holds five more flags in Word 97.
  fields.Skip(1);
  fib.chs = fields.LE16();
  fib.chsTables = fields.LE16();
  fib.fcMin = fields.LE32();
  fib.fcMac = fields.LE32();
  fib.cbMac = fields.LE32();
  fields.Seek(52);
  for (u32* value : {&fib.ccpText, &fib.ccpFtn, &fib.ccpHdd, &fib.ccpMcr, &fib.ccpAtn, &fib.ccpEdn, &fib.ccpTxbx,
                     &fib.ccpHdrTxbx})
    *value = fields.LE32();
  fields.Seek(394);
  fib.pnChpFirst_W6 = fields.LE16();
  fib.pnPapFirst_W6 = fields.LE16();
  fib.cpnBteChp_W6 = fields.LE16();
  fib.cpnBtePap_W6 = fields.LE16();
  // From gives each run a view of its own, so the runs do not depend on the cursor left by the
  // reads above.
  for (const PairRun& run : Word6Pairs) ReadPairs(fib, fields.From(run.offset), run.first, run.last);
}

// The page numbers of this version are 2 bytes wide but go to the 32-bit fields without _W6,
// unlike those of ReadFibWord6.
void ReadFibWord2(FIB& fib, const ByteView& main) {
  ByteView fields = ReadFibStart(fib, main, 326);
  const u16 flags = fields.LE16();
  ReadLowFlags(fib, static_cast<u8>(flags));
  fib.fEncrypted = (flags & 0x0100) != 0;
  fib.nFibBack = fields.LE16();
  fields.Seek(24);
  fib.fcMin = fields.LE32();
  fib.fcMac = fields.LE32();
  fib.cbMac = fields.LE32();
  fields.Seek(52);
  for (u32* value : {&fib.ccpText, &fib.ccpFtn, &fib.ccpHdd, &fib.ccpMcr, &fib.ccpAtn}) *value = fields.LE32();
  // Six bytes a pair from byte 88; the slot of pair 7 holds a Word 2 table without a Word 97 place.
  fields.Seek(88);
  // Pair i lies at 88 + 6 * i, so pair 33, the piece table, is at 286 and the last one ends at
  // 304.
  for (int i = 0; i < 36; ++i) {
    const u32 fc = fields.LE32();
    const u16 lcb = fields.LE16();
    // The six bytes of slot 7 are read all the same to keep the later pairs in step; pair 7 itself
    // stays zero.
    if (i != 7) fib.pairs[i] = {fc, lcb};
  }
  fields.Seek(318);
  fib.pnChpFirst = fields.LE16();
  fib.pnPapFirst = fields.LE16();
  fib.cpnBteChp = fields.LE16();
  fib.cpnBtePap = fields.LE16();
}

void InitClx(CLX& clx) { clx = CLX(); }
void FreeClx(CLX& clx) { clx = CLX(); }

void ReadPieceDescriptor(PCD& pcd, ByteView& source) {
  pcd.flags = source.U8();
  pcd.fn = source.U8();
  pcd.fc = source.LE32();
  ReadPrm(pcd.prm, source);
}

// A table of n pieces has n + 1 positions of 4 bytes, then n descriptors of 8, which makes 12 * n
// + 4 bytes: 28 bytes give 2 pieces and 3 positions. Both vectors are replaced, and left empty
// when no whole piece fits, so the positions outnumber the pieces by one whenever there are
// pieces.
void ReadPieceTable(CLX& clx, ByteView plcf) {
  const u64 length = plcf.Remaining();
  const u64 count = length >= 4 ? (length - 4) / 12 : 0;
  clx.positions.assign(count == 0 ? 0 : count + 1, 0);
  clx.pieces.assign(count, PCD());
  for (u32& cp : clx.positions) cp = plcf.LE32();
  for (PCD& pcd : clx.pieces) ReadPieceDescriptor(pcd, plcf);
}

// Walks the blocks by a type byte and a length, 2 bytes wide for a grpprl and 4 for the piece
// table. The walk goes on after a piece table, so a later one replaces it, while grpprls
// accumulate in the order stored.
void ReadClx(int version, CLX& clx, u32 fcClx, u32 lcbClx, bool fExtChar, const ByteView& table) {
  InitClx(clx);
  ByteView blocks = Within(table, fcClx, lcbClx);
  while (!blocks.AtEnd()) {
    const u8 type = blocks.U8();
    if (type == 1) {
      const u16 size = blocks.LE16();
      // A view of its own tests the length before anything is copied; the cursor of blocks moves
      // only with the Skip below.
      const ByteView grpprl = blocks.Rest().Sub(0, size);
      if (blocks.Failed() || grpprl.Failed()) return;
      clx.grpprls.emplace_back(grpprl.Bytes().begin(), grpprl.Bytes().end());
      blocks.Skip(size);
    } else if (type == 2) {
      const u32 length = blocks.LE32();
      const ByteView plcf = blocks.Rest().Sub(0, length);
      if (blocks.Failed() || plcf.Failed()) return;
      ReadPieceTable(clx, plcf);
      // The piece table was read through a separate view, so the walk must step over it here.
      blocks.Skip(length);
      // Older documents without extended characters hold 8-bit text at the stored position.
      if (version <= 7 && !fExtChar)
        for (PCD& pcd : clx.pieces) pcd.fc = pcd.fc * 2 | EightBitText;
    } else {
      return;
    }
  }
}

// Gives later lookups the same shape as a table that was read, so they need no case for a document
// without one. If all the counts are 0, the piece covers no CP, but CpToFc still counts on from it
// at fcMin.
void MakeSinglePieceClx(CLX& clx, const FIB& fib) {
  InitClx(clx);
  // The stories follow each other from fcMin on: the piece holds them all.
  u64 characters = 0;
  for (u32 length : {fib.ccpText, fib.ccpFtn, fib.ccpHdd, fib.ccpMcr, fib.ccpAtn, fib.ccpEdn, fib.ccpTxbx, fib.ccpHdrTxbx})
    characters += length;
  // Eight 32-bit counts can add up to more than a position holds, hence the 64-bit sum and the
  // limit.
  clx.positions = {0, static_cast<u32>(std::min<u64>(characters, 0xFFFFFFFF))};
  PCD pcd;
  // Stored in the form that NormaliseFc undoes: an fcMin of 0x300 becomes 0x40000600, which reads
  // back as 8-bit text at 0x300.
  pcd.fc = fib.fExtChar ? fib.fcMin : fib.fcMin * 2 | EightBitText;
  clx.pieces = {pcd};
}

// The bounds are byte positions without the mark: a stored 0x40001000 with positions 0 and 100
// gives 0x800 to 0x864, the end excluded. On -1 both outputs are left as they were, which is why
// PieceFcEnd and FcInPiece start them at 0.
int PieceFcBounds(u64& begin, u64& end, const CLX& clx, u32 i) {
  if (i >= clx.PieceCount() || i + 1 >= clx.positions.size()) return -1;
  bool eightBit = false;
  begin = NormaliseFc(clx.pieces[i].fc, &eightBit);
  // Positions that descend count as an empty piece; the unsigned difference would otherwise wrap
  // to a huge length.
  const u64 characters = clx.positions[i + 1] >= clx.positions[i] ? clx.positions[i + 1] - clx.positions[i] : 0;
  end = begin + characters * (eightBit ? 1 : 2);
  return eightBit ? 1 : 0;
}

int PieceCpBounds(u32& begin, u32& end, const CLX& clx, u32 i) {
  if (i >= clx.PieceCount() || i + 1 >= clx.positions.size()) return -1;
  begin = clx.positions[i];
  end = clx.positions[i + 1];
  return 0;
}

u64 PieceFcEnd(u32 i, const CLX& clx) {
  u64 begin = 0, end = 0;
  PieceFcBounds(begin, end, clx, i);
  return end;
}

bool FcInPiece(u64 fc, const CLX& clx, u32 i) {
  u64 begin = 0, end = 0;
  return PieceFcBounds(begin, end, clx, i) >= 0 && begin <= fc && fc < end;
}

// Needs one position more than there are pieces, because a piece ends where the next begins. A CP
// at or beyond the last position belongs to no piece.
int PieceOfCp(u32 cp, const CLX& clx) {
  const u32 count = clx.PieceCount();
  if (count == 0 || clx.positions.size() < count + 1U) return -1;
  auto covers = [&](u32 i) { return clx.positions[i] <= cp && cp < clx.positions[i + 1]; };
  // Positions ascend in every real table: a binary search finds the piece; a table out of order is
  // searched from its first piece.
  const auto end = clx.positions.begin() + count;
  // Only the starts are searched, not the final end. With positions 0, 10, 10, 20 and cp 10 the
  // result is 3, so piece 2 is tried and the empty piece 1 is passed over.
  const u32 guess = static_cast<u32>(std::upper_bound(clx.positions.begin(), end, cp) - clx.positions.begin());
  if (guess > 0 && covers(guess - 1)) {
    u32 first = guess - 1;
    while (first > 0 && covers(first - 1)) --first;
    return static_cast<int>(first);
  }
  for (u32 i = 0; i < count; ++i)
    if (covers(i)) return static_cast<int>(i);
  return -1;
}

// The distance into the piece is counted in characters and scaled by their width: in an 8-bit
// piece at 0x800 that starts at CP 0, CP 12 is at 0x80C, in a 16-bit one at 0x818.
u64 CpToFc(u32 cp, const CLX& clx) {
  if (clx.PieceCount() == 0 || clx.positions.size() < clx.PieceCount() + 1U) return 0;
  int piece = PieceOfCp(cp, clx);
  if (piece < 0) piece = static_cast<int>(clx.PieceCount() - 1);
  bool eightBit = false;
  const u64 begin = NormaliseFc(clx.pieces[piece].fc, &eightBit);
  // The last piece also stands in for a CP that no piece covers, and such a CP may lie before its
  // start; it then gets the piece's first byte.
  const u64 offset = cp >= clx.positions[piece] ? cp - clx.positions[piece] : 0;
  return begin + offset * (eightBit ? 1 : 2);
}

void InitBte(BTE& bte) { bte = BTE(); }

// Splits one 32-bit value: 0x00C00005 gives page 5 and 3 in the upper bits.
void ReadBteWord97(BTE& bte, ByteView& source) {
  const u32 value = source.LE32();
  bte.pn = value & 0x3FFFFF;
  bte.high = static_cast<u16>(value >> 22);
}

namespace {

// The positions come first, one more than the entries, and then the entries. With 2-byte entries
// 16 bytes hold 2 of them, with 4-byte entries 1. The result is 0 without a table too, so callers
// tell that case by Count() or by the 1 that BteOfFc gives.
int ReadBinTable(BinTable& table, u32 fc, u32 lcb, const ByteView& stream, u32 entrySize) {
  table = BinTable();
  ByteView plcf = stream.Sub(fc, lcb);
  // An lcb below 4 must be turned away before the unsigned subtraction below, and a table that
  // does not fit before its count sizes the vectors.
  if (lcb < 4 || plcf.Failed()) return 0;
  const u32 count = (lcb - 4) / (4 + entrySize);
  table.fcs.resize(count + 1);
  table.btes.resize(count);
  for (u32& position : table.fcs) position = plcf.LE32();
  for (BTE& bte : table.btes) {
    if (entrySize == 4) {
      ReadBteWord97(bte, plcf);
    } else {
      bte.pn = plcf.LE16();
    }
  }
  return 0;
}

}  // namespace

int ReadBtePlcfWord6(BinTable& table, u32 fc, u32 lcb, const ByteView& stream) {
  return ReadBinTable(table, fc, lcb, stream, 2);
}

int ReadBtePlcfWord97(BinTable& table, u32 fc, u32 lcb, const ByteView& stream) {
  return ReadBinTable(table, fc, lcb, stream, 4);
}

// The positions are normalised at each comparison, so fc must be a plain position without the
// 8-bit mark. Without a table bte is left unchanged.
int BteOfFc(BTE& bte, u32 fc, const BinTable& table) {
  const u32 count = table.Count();
  if (count == 0) return 1;
  auto holds = [&](u32 i) { return NormaliseFc(table.fcs[i]) <= fc && fc < NormaliseFc(table.fcs[i + 1]); };
  // Real tables ascend: a binary search finds the interval; one out of order is searched in order.
  u32 low = 0, high = count;
  // Looks for the first interval that ends after fc. With positions 0x400, 0x600, 0x800 and fc
  // 0x600, interval 0 ends at fc and is passed, which leaves interval 1. The index middle + 1
  // stays valid because there is one position more than intervals.
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    if (NormaliseFc(table.fcs[middle + 1]) <= fc) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < count && holds(low)) {
    bte = table.btes[low];
    return 0;
  }
  for (u32 i = 0; i < count; ++i) {
    if (holds(i)) {
      bte = table.btes[i];
      return 0;
    }
  }
  // Reached for an fc before the first position as well as for one after the last.
  bte = table.btes[count - 1];
  return 0;
}

void InitPapxFkp(FKP& fkp) { fkp = FKP(); }
void InitChpxFkp(FKP& fkp) { fkp = FKP(); }
void FreePapxFkp(FKP& fkp) { fkp = FKP(); }
void FreeChpxFkp(FKP& fkp) { fkp = FKP(); }

namespace {

// The page's bytes, or none when the page lies beyond the stream; the runs it can really hold, for
// entries of that size after the boundaries.
std::span<const u8> PageOf(u32 page, const ByteView& main) {
  // Widened before the multiplication, as a 32-bit product could wrap and name a page near the
  // start.
  const ByteView bytes = main.Sub(static_cast<u64>(page) * FkpPageSize, FkpPageSize);
  return bytes.Failed() ? std::span<const u8>() : bytes.Bytes();
}

// The page's last byte holds the run count. The remaining 511 bytes less the one extra boundary
// leave 507, and a run needs a boundary of 4 bytes and its entry: 507 / 17 is 29 for 13-byte
// entries. This limit keeps boundaries and entries off the count byte.
u8 RunsOnPage(std::span<const u8> bytes, u32 entrySize) {
  if (bytes.empty()) return 0;
  const u32 most = (FkpPageSize - 1 - 4) / (4 + entrySize);
  return static_cast<u8>(std::min<u32>(bytes[FkpPageSize - 1], most));
}

// Page 0 marks an empty cache, so it does not count as a hit and is read again at each call.
bool Cached(FkpCache& cache, u32 page) { return page != 0 && page == cache.page; }

// The pages of a walk going on are given back when they make this much.
constexpr u64 GiveBackStretch = 256 * 1024;

// The lookups leave the cached page for another. Going on to the next page, the pages before the
// window of the new one go back to the system once they make a stretch; going anywhere else, every
// page of the stretch does.
void LeavePage(FkpCache& cache, u32 page) {
  if (cache.source == nullptr) return;
  // The page's byte position, rounded down to the start of its window: the division comes before
  // the last multiplication on purpose.
  const u64 window = static_cast<u64>(page) * FkpPageSize / MappedInput::FaultWindow * MappedInput::FaultWindow;
  if (cache.page == 0) {
    cache.keptFrom = window;
  } else if (page == cache.page + 1) {
    // Waiting for a whole stretch saves a call at each page. Forgetting stops at the window of the
    // new page, which is about to be read.
    if (window >= cache.keptFrom + GiveBackStretch) {
      cache.source->Forget(cache.keptFrom, window);
      cache.keptFrom = window;
    }
  } else {
    // The end is that of the cached page, the last one read in this stretch. A step backwards
    // comes here too.
    cache.source->Forget(cache.keptFrom, (static_cast<u64>(cache.page) + 1) * FkpPageSize);
    cache.keptFrom = window;
  }
}

// crun must be set before this call. pos is left behind the last boundary, where the entries of
// the runs begin.
void ReadBoundaries(FKP& fkp, std::span<const u8> bytes, u16& pos) {
  fkp.boundaries.resize(fkp.crun + 1U);
  for (u32& boundary : fkp.boundaries) boundary = FetchU32(bytes, pos);
}

}  // namespace

// The reference is to the cache's own record, and the next page read through the same cache
// replaces what it shows. Only the page number is compared, so a cache must not be shared between
// documents, versions or kinds of page.
const FKP& ReadPapxFkp(int version, FkpCache& cache, u32 page, const ByteView& main) {
  if (Cached(cache, page)) return cache.fkp;
  LeavePage(cache, page);
  const std::span<const u8> bytes = PageOf(page, main);
  // One offset byte and the paragraph height, whose form depends on the version; the size must
  // match what the loop below consumes.
  const u32 entrySize = version == Word97 ? 13 : 7;
  FKP fkp;
  fkp.crun = RunsOnPage(bytes, entrySize);
  u16 pos = 0;
  ReadBoundaries(fkp, bytes, pos);
  fkp.bx.resize(fkp.crun);
  for (BX& bx : fkp.bx) {
    bx.offset = FetchU8(bytes, pos);
    if (version == Word97) {
      ReadPhe(bx.phe, false, bytes, pos);
    } else {
      ReadPheWord6(bx.phe, bytes, pos);
    }
  }
  fkp.papx.resize(fkp.crun);
  for (u8 run = 0; run < fkp.crun; ++run) {
    // Offsets count 2-byte units from the start of the page, so one byte reaches up to 510. Offset
    // 0 means that the run has no exceptions, and its PAPX keeps its defaults.
    u16 at = static_cast<u16>(2 * fkp.bx[run].offset);
    if (fkp.bx[run].offset != 0) ReadPapx(version, fkp.papx[run], bytes, at);
  }
  // The page is built in a local record and moved in when complete, together with its number;
  // pagesRead therefore counts misses only.
  cache.fkp = std::move(fkp);
  cache.page = page;
  ++cache.pagesRead;
  return cache.fkp;
}

// Works as ReadPapxFkp does, but an entry is just the offset byte, so the layout is the same for
// every version.
const FKP& ReadChpxFkp(FkpCache& cache, u32 page, const ByteView& main) {
  if (Cached(cache, page)) return cache.fkp;
  LeavePage(cache, page);
  const std::span<const u8> bytes = PageOf(page, main);
  FKP fkp;
  fkp.crun = RunsOnPage(bytes, 1);
  u16 pos = 0;
  ReadBoundaries(fkp, bytes, pos);
  fkp.offsets.resize(fkp.crun);
  for (u8& offset : fkp.offsets) offset = FetchU8(bytes, pos);
  fkp.chpx.resize(fkp.crun);
  for (u8 run = 0; run < fkp.crun; ++run) {
    u16 at = static_cast<u16>(2 * fkp.offsets[run]);
    if (fkp.offsets[run] != 0) ReadChpx(fkp.chpx[run], bytes, at);
  }
  cache.fkp = std::move(fkp);
  cache.page = page;
  ++cache.pagesRead;
  return cache.fkp;
}

void FreeFkpCache(FkpCache& cache) { cache = FkpCache(); }

// Only the starts of runs are compared, not the final boundary. Since 1 is also the answer when
// nothing matches, a caller cannot tell that case from a match on the first run.
u32 FkpRunOfFc(const FKP& fkp, u32 fc) {
  // Run k, counted from 1, starts at boundary k - 1.
  for (u32 run = 1; run <= fkp.crun && run <= fkp.boundaries.size(); ++run)
    if (NormaliseFc(fkp.boundaries[run - 1]) == fc) return run;
  return 1;
}

// A result above fc tells the caller that fc is itself a boundary: with boundaries 0x400, 0x480
// and 0x500, fc 0x450 gives 0x400 and fc 0x480 gives 0x481. All boundaries are looked at, so their
// order does not matter.
u32 FkpBoundaryBefore(const FKP& fkp, u32 fc) {
  u32 best = 0;
  for (u32 stored : fkp.boundaries) {
    const u32 boundary = NormaliseFc(stored);
    if (boundary == fc) return fc + 1;
    if (boundary < fc && boundary > best) best = boundary;
  }
  return best;
}

// The comparison is strict, so a boundary equal to fc is passed over: with boundaries 0x400, 0x480
// and 0x500, fc 0x480 gives 0x500.
u32 FkpBoundaryAfter(const FKP& fkp, u32 fc) {
  u32 best = 0xFFFFFFFF;
  for (u32 stored : fkp.boundaries) {
    const u32 boundary = NormaliseFc(stored);
    if (boundary > fc && boundary < best) best = boundary;
  }
  return best;
}
