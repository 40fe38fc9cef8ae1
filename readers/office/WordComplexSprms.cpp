// The sprms whose operand is a structure: tab changes, style permutations, the character majority
// rules, the huge paragraph exceptions of the data stream and the sprms that reshape a table row.
// Each reads its operand from the bytes `ApplySprm` gives it (exactly the operand, so nothing here
// can read beyond it) and checks every count and cell index before it writes.
#include <algorithm>
#include <vector>

#include "readers/office/WordSprmCall.h"
#include "readers/office/WordStyleSheet.h"

namespace {

// Tab changes.

struct TabChange {
  std::vector<i16> deleted;
  std::vector<i16> close;  // the tolerance of each deletion (with close ranges only)
  std::vector<i16> added;
  std::vector<TBD> addedKinds;
};

// Reads a tab change from the bytes after its count byte; false when the lists do not fit.
bool ReadTabChange(ByteView bytes, bool closeRanges, TabChange& change) {
  const u8 deletions = bytes.U8();
  if (!bytes.Has(deletions * (closeRanges ? 4U : 2U))) return false;
  change.deleted.resize(deletions);
  for (i16& position : change.deleted) position = static_cast<i16>(bytes.LE16());
  if (closeRanges) {
    change.close.resize(deletions);
    for (i16& tolerance : change.close) tolerance = static_cast<i16>(bytes.LE16());
  }
  const u8 additions = bytes.U8();
  if (bytes.Failed() || !bytes.Has(additions * 3U)) return false;
  change.added.resize(additions);
  change.addedKinds.resize(additions);
  for (i16& position : change.added) position = static_cast<i16>(bytes.LE16());
  for (TBD& kind : change.addedKinds) ReadTbd(kind, bytes);
  return true;
}

bool Deleted(const TabChange& change, i16 position) {
  for (std::size_t k = 0; k < change.deleted.size(); ++k) {
    const i32 tolerance = change.close.empty() ? 0 : change.close[k];
    if (position >= change.deleted[k] - tolerance && position <= change.deleted[k] + tolerance) return true;
  }
  return false;
}

void ApplyTabChange(PAP& pap, const TabChange& change) {
  std::vector<i16> keptTabs;
  std::vector<TBD> keptKinds;
  const int count = std::clamp<int>(pap.itbdMac, 0, MaxTabStops);
  for (int i = 0; i < count; ++i) {
    if (Deleted(change, pap.rgdxaTab[i])) continue;
    keptTabs.push_back(pap.rgdxaTab[i]);
    keptKinds.push_back(pap.rgtbd[i]);
  }
  // Both lists ascend: merge them, an added tab replacing a kept one at the same place.
  std::size_t k = 0, a = 0;
  int written = 0;
  while (written < MaxTabStops && (k < keptTabs.size() || a < change.added.size())) {
    const bool takeAdded = k == keptTabs.size() || (a < change.added.size() && change.added[a] <= keptTabs[k]);
    if (takeAdded) {
      if (k < keptTabs.size() && keptTabs[k] == change.added[a]) ++k;
      pap.rgdxaTab[written] = change.added[a];
      pap.rgtbd[written] = change.addedKinds[a];
      ++a;
    } else {
      pap.rgdxaTab[written] = keptTabs[k];
      pap.rgtbd[written] = keptKinds[k];
      ++k;
    }
    ++written;
  }
  pap.itbdMac = static_cast<i16>(written);
}

void ChangeTabs(SprmCall& call, bool closeRanges) {
  TabChange change;
  if (ReadTabChange(call.Counted(), closeRanges, change)) ApplyTabChange(call.Pap(), change);
}

// Style permutations.

void PermuteStyle(const SprmCall& call, u16& istd) {
  ByteView bytes = call.operand;
  const u8 count = bytes.U8();
  bytes.Skip(2);  // fLong, fSpare
  const u16 first = bytes.LE16();
  const u16 last = bytes.LE16();
  if (bytes.Failed() || count < 7) return;
  const u32 values = (count - 6U) / 2;
  if (first < istd && istd <= last && static_cast<u32>(istd - first) < values) {
    ByteView value = bytes.Rest().Sub(2ULL * (istd - first), 2);
    if (!value.Failed()) istd = value.LE16();
  }
}

// The majority rules: a field that the run has as a reference record would have it takes the
// style's value.

template <typename... Fields>
void Majority(SprmCall& call, Fields... fields) {
  // A majority grpprl holding another one applies that one no further.
  if (call.targets->depth > 0) return;
  ByteView grpprl = call.Counted();
  CHP reference;
  reference.ftc = 4;
  SprmTargets inner;
  inner.chp = &reference;
  inner.stsh = call.targets->stsh;
  inner.depth = 1;
  ApplyGrpprl(Word97, false, grpprl.Bytes(), inner);
  CHP style;
  ChpFromStyle(style, call.Chp().istd, call.targets->stsh);
  CHP& run = call.Chp();
  ((run.*fields == reference.*fields ? void(run.*fields = style.*fields) : void()), ...);
}

// Table rows: every cell range is checked against the row before anything is written.

struct CellRange {
  int first = 0, lim = 0;
};

bool ReadCellRange(ByteView& bytes, const TAP& tap, CellRange& range) {
  range.first = bytes.U8();
  range.lim = bytes.U8();
  return !bytes.Failed() && range.first <= range.lim && range.lim <= tap.itcMac && tap.itcMac <= MaxTableCells;
}

constexpr u16 FirstMerged = 1 << 0;
constexpr u16 Merged = 1 << 1;
constexpr u16 TextFlowBits = 7 << 2;  // fVertical, fBackward, fRotateFont
constexpr u16 VertMerge = 1 << 5;
constexpr u16 VertRestart = 1 << 6;
constexpr u16 VertAlignBits = 3 << 7;

void SetCellBorders(TAP& tap, const CellRange& range, u8 flags, const BRC& brc) {
  for (int i = range.first; i < range.lim; ++i) {
    TC& tc = tap.rgtc[i];
    if (flags & 1) tc.brcTop = brc;
    if (flags & 2) tc.brcLeft = brc;
    if (flags & 4) tc.brcBottom = brc;
    if (flags & 8) tc.brcRight = brc;
  }
}

void SetShadings(SprmCall& call, int step) {
  ByteView bytes = call.operand;
  CellRange range;
  if (!ReadCellRange(bytes, call.Tap(), range)) return;
  SHD shd;
  ReadShd(shd, bytes);
  const int start = step == 2 ? range.first | 1 : range.first;
  for (int i = start; i < range.lim; i += step) call.Tap().rgshd[i] = shd;
}

// Reads itcMac and the boundaries of a cell definition; false when they do not fit. At most 64
// cells are kept.
bool ReadCellBoundaries(ByteView& bytes, TAP& tap) {
  const int cells = std::min<int>(bytes.U8(), MaxTableCells);
  if (bytes.Failed() || !bytes.Has(2ULL * (cells + 1))) return false;
  tap.itcMac = static_cast<i16>(cells);
  for (int i = 0; i <= cells; ++i) tap.rgdxaCenter[i] = static_cast<i16>(bytes.LE16());
  return true;
}

}  // namespace

void SprmPChgTabsPapx(SprmCall& call) { ChangeTabs(call, false); }
void SprmPChgTabs(SprmCall& call) { ChangeTabs(call, true); }

u32 ChgTabsOperandSize(std::span<const u8> operand) {
  if (operand.empty()) return 1;
  if (operand[0] != 225) return operand[0] + 1U;
  // The long form: the length follows from the two counts.
  ByteView bytes(operand.subspan(1));
  const u8 deletions = bytes.U8();
  bytes.Skip(4ULL * deletions);
  const u8 additions = bytes.U8();
  return 1 + 2 + 4U * deletions + 3U * additions;
}

void SprmPIstdPermute(SprmCall& call) { PermuteStyle(call, call.Pap().istd); }
void SprmCIstdPermute(SprmCall& call) { PermuteStyle(call, call.Chp().istd); }

void SprmCMajority(SprmCall& call) {
  Majority(call, &CHP::fBold, &CHP::fItalic, &CHP::fStrike, &CHP::fOutline, &CHP::fShadow, &CHP::fSmallCaps,
           &CHP::fCaps, &CHP::ftc, &CHP::hps, &CHP::hpsPos, &CHP::kul, &CHP::ico, &CHP::fVanish, &CHP::dxaSpace,
           &CHP::lidDefault, &CHP::lidFE);
}

void SprmCMajority50(SprmCall& call) {
  Majority(call, &CHP::fBold, &CHP::fItalic, &CHP::fStrike, &CHP::fSmallCaps, &CHP::fCaps, &CHP::ftc, &CHP::hps,
           &CHP::hpsPos, &CHP::kul, &CHP::ico, &CHP::fVanish, &CHP::dxaSpace);
}

void SprmPHugePapx(SprmCall& call) {
  const SprmTargets& targets = *call.targets;
  // Applied one level deep: a huge exception inside one is skipped, never followed.
  if (targets.data == nullptr || targets.depth > 0) return;
  const u32 fc = static_cast<u32>(call.Unsigned());
  ByteView stored = targets.data->From(fc);
  const u16 cb = stored.LE16();
  // A position outside the data stream leaves the paragraph as it is.
  if (stored.Failed() || cb == 0) return;
  const ByteView grpprl = stored.Sub(2, std::min<u64>(cb, stored.Remaining()));
  if (cb <= 2) return;
  SprmTargets inner = targets;
  inner.chp = nullptr;
  inner.sep = nullptr;
  inner.depth = 1;
  ApplyGrpprl(Word97, false, grpprl.Bytes(), inner);
}

void SprmTDxaLeft(SprmCall& call) {
  TAP& tap = call.Tap();
  const i32 delta = call.Signed() - (tap.rgdxaCenter[0] + tap.dxaGapHalf);
  const int cells = std::clamp<int>(tap.itcMac, 0, MaxTableCells);
  for (int i = 0; i <= cells; ++i) tap.rgdxaCenter[i] = static_cast<i16>(tap.rgdxaCenter[i] + delta);
}

void SprmTDxaGapHalf(SprmCall& call) {
  TAP& tap = call.Tap();
  const i32 gap = call.Signed();
  tap.rgdxaCenter[0] = static_cast<i16>(tap.rgdxaCenter[0] + tap.dxaGapHalf - gap);
  tap.dxaGapHalf = gap;
}

void SprmTTableBorders(SprmCall& call) {
  ByteView bytes = call.Word6() ? call.operand : call.Counted();
  for (BRC& brc : call.Tap().rgbrcTable) ReadBrcByVersion(call.version, brc, bytes);
}

void SprmTDefTable10(SprmCall& call) {
  ByteView bytes = call.operand.From(2);
  TAP& tap = call.Tap();
  if (!ReadCellBoundaries(bytes, tap)) return;
  for (int i = 0; i < tap.itcMac; ++i) ReadTc(6, tap.rgtc[i], bytes);
}

void SprmTDefTable(SprmCall& call) {
  ByteView bytes = call.operand.From(2);
  TAP& tap = call.Tap();
  if (!ReadCellBoundaries(bytes, tap)) return;
  // The bytes left say which form the cell records have, if any.
  const u64 left = bytes.Remaining();
  if (left < 10ULL * tap.itcMac) return;
  const int version = left >= 20ULL * tap.itcMac ? Word97 : 6;
  for (int i = 0; i < tap.itcMac; ++i) ReadTc(version, tap.rgtc[i], bytes);
}

void SprmTDefTableShd(SprmCall& call) {
  ByteView bytes = call.operand;
  const u32 count = std::min<u32>((bytes.U8() / 2U) % 128U, MaxTableCells);
  for (u32 i = 0; i < count && bytes.Has(2); ++i) ReadShd(call.Tap().rgshd[i], bytes);
}

void SprmTTlp(SprmCall& call) {
  ByteView bytes = call.operand;
  call.Tap().itl = bytes.LE16();
  call.Tap().tlpFlags = bytes.LE16() & 0x1FF;
}

void SprmTSetBrc(SprmCall& call) {
  ByteView bytes = call.Word6() ? call.operand : call.Counted();
  CellRange range;
  if (!ReadCellRange(bytes, call.Tap(), range)) return;
  const u8 flags = bytes.U8();
  BRC brc;
  ReadBrcByVersion(call.version, brc, bytes);
  SetCellBorders(call.Tap(), range, flags, brc);
}

void SprmTSetBrc10(SprmCall& call) {
  ByteView bytes = call.Counted();
  CellRange range;
  if (!ReadCellRange(bytes, call.Tap(), range)) return;
  const u8 flags = bytes.U8();
  BRC10 old;
  ReadBrc10(old, bytes);
  SetCellBorders(call.Tap(), range, flags, Brc10ToBrc(old));
}

void SprmTInsert(SprmCall& call) {
  ByteView bytes = call.operand;
  TAP& tap = call.Tap();
  const int at = bytes.U8();
  int count = bytes.U8();
  const i16 width = static_cast<i16>(bytes.LE16());
  if (tap.itcMac < 0 || tap.itcMac > MaxTableCells || at >= MaxTableCells) return;
  // Cells missing up to the place of insertion are added with the same width.
  for (; tap.itcMac < at; ++tap.itcMac) {
    tap.rgtc[tap.itcMac] = TC();
    tap.rgdxaCenter[tap.itcMac + 1] = static_cast<i16>(tap.rgdxaCenter[tap.itcMac] + width);
  }
  // A row holds at most 64 cells.
  count = std::min(count, MaxTableCells - tap.itcMac);
  for (int i = tap.itcMac; i >= at; --i)
    tap.rgdxaCenter[i + count] = static_cast<i16>(tap.rgdxaCenter[i] + count * width);
  for (int i = tap.itcMac - 1; i >= at; --i) tap.rgtc[i + count] = tap.rgtc[i];
  for (int i = at; i < at + count; ++i) {
    tap.rgtc[i] = TC();
    tap.rgdxaCenter[i + 1] = static_cast<i16>(tap.rgdxaCenter[i] + width);
  }
  tap.itcMac = static_cast<i16>(tap.itcMac + count);
}

void SprmTDelete(SprmCall& call) {
  ByteView bytes = call.operand;
  TAP& tap = call.Tap();
  CellRange range;
  if (!ReadCellRange(bytes, tap, range)) return;
  const int removed = range.lim - range.first;
  for (int i = range.lim; i <= tap.itcMac; ++i) tap.rgdxaCenter[i - removed] = tap.rgdxaCenter[i];
  for (int i = range.lim; i < tap.itcMac; ++i) CopyTc(tap.rgtc[i - removed], tap.rgtc[i]);
  tap.itcMac = static_cast<i16>(tap.itcMac - removed);
}

void SprmTDxaCol(SprmCall& call) {
  ByteView bytes = call.operand;
  TAP& tap = call.Tap();
  CellRange range;
  if (!ReadCellRange(bytes, tap, range)) return;
  const i16 width = static_cast<i16>(bytes.LE16());
  const i16 oldEnd = tap.rgdxaCenter[range.lim];
  for (int i = range.first; i < range.lim; ++i) tap.rgdxaCenter[i + 1] = static_cast<i16>(tap.rgdxaCenter[i] + width);
  // The cells after the range keep their widths: their boundaries move with the range's end.
  const i32 shift = tap.rgdxaCenter[range.lim] - oldEnd;
  for (int i = range.lim + 1; i <= tap.itcMac; ++i) tap.rgdxaCenter[i] = static_cast<i16>(tap.rgdxaCenter[i] + shift);
}

void SprmTMerge(SprmCall& call) {
  ByteView bytes = call.operand;
  CellRange range;
  if (!ReadCellRange(bytes, call.Tap(), range) || range.first == range.lim) return;
  call.Tap().rgtc[range.first].flags |= FirstMerged;
  for (int i = range.first + 1; i < range.lim; ++i) call.Tap().rgtc[i].flags |= Merged;
}

void SprmTSplit(SprmCall& call) {
  ByteView bytes = call.operand;
  CellRange range;
  if (!ReadCellRange(bytes, call.Tap(), range)) return;
  for (int i = range.first; i < range.lim; ++i) call.Tap().rgtc[i].flags &= static_cast<u16>(~Merged);
  if (range.first < range.lim) call.Tap().rgtc[range.first].flags &= static_cast<u16>(~FirstMerged);
}

void SprmTSetShd(SprmCall& call) { SetShadings(call, 1); }
void SprmTSetShdOdd(SprmCall& call) { SetShadings(call, 2); }

void SprmTTextFlow(SprmCall& call) {
  const u16 flow = static_cast<u16>((ByteView(call.operand).U8() & 7) << 2);
  const int cells = std::clamp<int>(call.Tap().itcMac, 0, MaxTableCells);
  for (int i = 0; i < cells; ++i)
    call.Tap().rgtc[i].flags = static_cast<u16>((call.Tap().rgtc[i].flags & ~TextFlowBits) | flow);
}

void SprmTVertMerge(SprmCall& call) {
  ByteView bytes = call.Counted();
  const int cell = bytes.U8();
  const u8 value = bytes.U8();
  TAP& tap = call.Tap();
  if (bytes.Failed() || cell >= tap.itcMac || cell >= MaxTableCells) return;
  u16& flags = tap.rgtc[cell].flags;
  switch (value) {
    case 0: flags &= static_cast<u16>(~(VertMerge | VertRestart)); break;
    case 1: flags = static_cast<u16>((flags | VertMerge) & ~VertRestart); break;
    case 3: flags |= VertMerge | VertRestart; break;
    default: break;
  }
}

void SprmTVertAlign(SprmCall& call) {
  ByteView bytes = call.Counted();
  CellRange range;
  if (!ReadCellRange(bytes, call.Tap(), range)) return;
  const u8 value = bytes.U8();
  if (bytes.Failed()) return;
  for (int i = range.first; i < range.lim; ++i)
    call.Tap().rgtc[i].flags = static_cast<u16>((call.Tap().rgtc[i].flags & ~VertAlignBits) | (value % 4) << 7);
}
