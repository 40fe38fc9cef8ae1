#include "readers/office/WordFormatting.h"

#include <cstdio>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "readers/office/WordSprms.h"
#include "readers/office/WordStyleSheet.h"

int FindPlcfBounds(u32& begin, u32& end, u32 fc, std::span<const u32> positions) {
  if (positions.size() < 2) return 1;
  // The first interval that holds fc, else the last; each boundary normalised once.
  u32 low = NormaliseFc(positions[0]), high = NormaliseFc(positions[1]);
  for (std::size_t i = 1; i + 1 < positions.size() && !(low <= fc && fc < high); ++i) {
    low = high;
    high = NormaliseFc(positions[i + 1]);
  }
  begin = low;
  end = high;
  return 0;
}

int WordSectionBounds(int version, SEP& sep, u64& begin, u64& end, u32 cp, const SedTable& sections,
                      int& sectionPiece, const CLX& clx, const ByteView& main, const STSH* stsh) {
  const u32 count = sections.Count();
  if (count == 0) {
    u64 ignored = 0;
    PieceFcBounds(begin, ignored, clx, 0);
    if (clx.PieceCount() > 0) end = PieceFcEnd(clx.PieceCount() - 1, clx);
    return 0;
  }
  // A cp before the first section's start belongs to the first section.
  u32 i = 0;
  while (i + 1 < count && sections.fcs[i + 1] <= cp) ++i;
  sectionPiece = PieceOfCp(sections.fcs[i], clx);
  begin = CpToFc(sections.fcs[i], clx);
  end = CpToFc(sections.fcs[i + 1], clx);
  InitSep(sep);
  if (sections.seds[i].fcSepx == 0xFFFFFFFF) return 0;
  ByteView at = main.From(NormaliseFc(sections.seds[i].fcSepx));
  SEPX sepx;
  ReadSepx(sepx, at);
  const int result = version == Word97 ? ApplySepx(sep, sepx, stsh) : ApplySepxWord6(sep, sepx, stsh);
  FreeSepx(sepx);
  return result;
}

namespace {

// Whether a page covers fc: below its last boundary, or at it when that ends the whole table.
bool PageCovers(const FKP& fkp, u32 fc, const BinTable& bins) {
  if (fkp.boundaries.size() < 2) return false;
  const u32 last = NormaliseFc(fkp.boundaries.back());
  return fc < last || (fc == last && fc == NormaliseFc(bins.fcs.back()));
}

// The page of fc's entry and the pages after it, until one covers fc: at most as many pages as the
// table names, so that a table whose pages cover nothing ends. The alert is looked up in the
// catalogue only when a page is passed over: this runs for every paragraph and run.
const FKP* FindPage(int version, bool paragraphs, FkpCache& cache, u32 fc, const BTE& bte, const BinTable& bins,
                    const ByteView& main, const char* alert) {
  u32 page = bte.pn;
  for (u32 tried = 0; tried < bins.Count(); ++tried, ++page) {
    const FKP& fkp = paragraphs ? ReadPapxFkp(version, cache, page, main) : ReadChpxFkp(cache, page, main);
    if (PageCovers(fkp, fc, bins)) return &fkp;
    PutMessageText(stderr, _(alert));
  }
  return nullptr;
}

}  // namespace

int WordParaBounds(int version, FkpCache& cache, u32& begin, u32& end, u32 fc, const BinTable& bins,
                   const ByteView& main) {
  BTE bte;
  if (fc == 0xFFFFFFFF) {
    PutMessageText(stderr, _("Para Bounds not found!\n"));
    return 1;
  }
  if (BteOfFc(bte, fc, bins) != 0) {
    PutMessageText(stderr, _("BTE not found!\n"));
    return 1;
  }
  const FKP* fkp = FindPage(version, true, cache, fc, bte, bins, main,
                            N_("\nAlert, insane repeat \"insane\" paragraph structure,making wild stab in the dark to "
                               "attempt to continue."));
  if (fkp == nullptr) {
    PutMessageText(stderr, _("Para Bounds not found!\n"));
    return 1;
  }
  return FindPlcfBounds(begin, end, fc, fkp->boundaries);
}

int WordCharBounds(FkpCache& cache, u32& begin, u32& end, u32 cp, const CLX& clx, const BinTable& bins,
                   const ByteView& main) {
  const u64 fc = CpToFc(cp, clx);
  BTE bte;
  if (clx.PieceCount() == 0 || fc >= 0xFFFFFFFF) {
    PutMessageText(stderr, _("Char Bounds not found!\n"));
    return 1;
  }
  if (BteOfFc(bte, static_cast<u32>(fc), bins) != 0) {
    PutMessageText(stderr, _("\nBTE not found!"));
    return 1;
  }
  const FKP* fkp = FindPage(Word97, false, cache, static_cast<u32>(fc), bte, bins, main,
                            N_("Alert, insane repeat \"insane\" character run structure,making wild stab in the dark "
                               "to attempt to continue\n"));
  if (fkp == nullptr) {
    PutMessageText(stderr, _("Char Bounds not found!\n"));
    return 1;
  }
  return FindPlcfBounds(begin, end, static_cast<u32>(fc), fkp->boundaries);
}

namespace {

// The last boundary of the page at or before fc; 0 when there is none.
u32 BoundaryAtOrBefore(const FKP& fkp, u32 fc) {
  const u32 before = FkpBoundaryBefore(fkp, fc);
  return before == fc + 1 ? fc : before;
}

const FKP* PageOf(int version, FkpCache& cache, u64 fc, const BinTable& bins, const ByteView& main) {
  BTE bte;
  if (fc >= 0xFFFFFFFF || BteOfFc(bte, static_cast<u32>(fc), bins) != 0) return nullptr;
  return &ReadPapxFkp(version, cache, bte.pn, main);
}

}  // namespace

int ParaStartAcrossPieces(int version, FkpCache& cache, u32& begin, u32 fc, const CLX& clx, const BinTable& bins,
                          u32 piece, const ByteView& main) {
  // The paragraph starts at the last boundary at or before fc in this piece; when this piece has
  // none, at the last one of an earlier piece.
  for (u32 p = piece + 1; p-- > 0;) {
    const u64 at = p == piece ? fc : PieceFcEnd(p, clx) - 1;
    const FKP* fkp = PageOf(version, cache, at, bins, main);
    if (fkp == nullptr) return -1;
    const u32 start = BoundaryAtOrBefore(*fkp, static_cast<u32>(at));
    if (FcInPiece(start, clx, p)) {
      begin = start;
      return 0;
    }
  }
  begin = fc;
  return 0;
}

int ParaEndAcrossPieces(int version, FkpCache& cache, u32& end, u32 fc, const CLX& clx, const BinTable& bins,
                        u32 piece, const ByteView& main) {
  u32 boundary = 0xFFFFFFFF;
  for (u32 p = piece; p < clx.PieceCount(); ++p) {
    u64 start = fc, ignored = 0;
    if (p != piece) PieceFcBounds(start, ignored, clx, p);
    const FKP* fkp = PageOf(version, cache, start, bins, main);
    if (fkp == nullptr) return -1;
    boundary = FkpBoundaryAfter(*fkp, static_cast<u32>(start));
    if (boundary <= PieceFcEnd(p, clx)) {
      end = boundary;
      return static_cast<int>(p);
    }
  }
  end = boundary;
  return clx.PieceCount() > 0 ? static_cast<int>(clx.PieceCount() - 1) : -1;
}

int WordParaBoundsPieces(int version, FkpCache& cache, u32& begin, u32& end, u32 fc, const CLX& clx,
                         const BinTable& bins, u32 piece, const ByteView& main) {
  if (fc == 0xFFFFFFFF || PageOf(version, cache, fc, bins, main) == nullptr) return -1;
  if (ParaStartAcrossPieces(version, cache, begin, fc, clx, bins, piece, main) < 0) return -1;
  return ParaEndAcrossPieces(version, cache, end, fc, clx, bins, piece, main);
}

namespace {

// The piece's modifier applied to the targets; gives the groups of the sprms applied.
u32 ApplyPiecePrm(int version, u32 piece, const CLX& clx, const SprmTargets& targets) {
  if (piece >= clx.PieceCount()) return 0;
  const PRM& prm = clx.pieces[piece].prm;
  if (!prm.fComplex) {
    const u8 operand[] = {prm.val};
    u16 pos = 0;
    const u16 code = PrmSprm(prm.isprm);
    if (code == 0) return 0;
    return 1U << ApplySprm(version, code, targets, operand, pos).sgc;
  }
  // A modifier that names a grpprl the piece table does not have changes nothing.
  if (prm.igrpprl >= clx.grpprls.size()) return 0;
  return ApplyGrpprl(version, version != Word97, clx.grpprls[prm.igrpprl], targets);
}

}  // namespace

int ApplyPieceSepPrm(int version, SEP& sep, u32 piece, const STSH* stsh, const CLX& clx) {
  SprmTargets targets;
  targets.sep = &sep;
  targets.stsh = stsh;
  return (ApplyPiecePrm(version, piece, clx, targets) & 1U << 4) != 0 ? 1 : 0;
}

int ApplyPiecePapPrm(int version, PAP& pap, u32 piece, const STSH* stsh, const CLX& clx, const ByteView* data) {
  SprmTargets targets;
  targets.pap = &pap;
  targets.stsh = stsh;
  targets.data = data;
  return (ApplyPiecePrm(version, piece, clx, targets) & 1U << 1) != 0 ? 1 : 0;
}
