/*
 * Applies the property modifiers of Word documents to character, paragraph, table and section
 * records. A grpprl is a run of codes, each followed by its operand; ApplyGrpprl walks it,
 * ApplySprm measures each operand, finds the code's row in the sorted table and calls the row's
 * handler with a SprmCall. One-byte numbers of older files are first mapped to the 16-bit codes,
 * so both kinds share one table and one set of handlers. The Apply functions for CHPX, PAPX and
 * SEPX choose the target record and cut the bytes to their stated count. Modifiers act in stored
 * order on the same record, so later ones override or add to earlier ones.
 */
#include "readers/office/WordSprms.h"

#include <algorithm>
#include <cstdio>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "readers/office/WordSprmCall.h"
#include "readers/office/WordStyleSheet.h"

// Takes the code apart by bits. For 0xC615 this gives ispmd 0x15, fSpec 1, sgc 1 (a paragraph
// property) and spra 6 (an operand that states its own length).
SprmFields SplitSprm(u16 code) {
  SprmFields fields;
  fields.ispmd = code & 0x1FF;
  fields.fSpec = (code >> 9) & 1;
  fields.sgc = (code >> 10) & 7;
  fields.spra = static_cast<u8>(code >> 13);
  return fields;
}

int SprmOperandLength(int spra) {
  switch (spra) {
    case 0:
    case 1: return 1;
    case 2:
    case 4:
    case 5: return 2;
    case 3: return 4;
    case 6: return SprmVariable;
    case 7: return 3;
    default: return SprmInvalid;
  }
}

// The binary search relies on SprmTable being in ascending order of code; a row out of place would
// make codes unfindable. An unknown code gives null.
const SprmRow* FindSprmRow(u16 code) {
  const SprmRow* end = SprmTable + SprmRowCount;
  const SprmRow* row = std::lower_bound(SprmTable, end, code, [](const SprmRow& r, u16 c) { return r.code < c; });
  return row != end && row->code == code ? row : nullptr;
}

// The size includes the count byte where there is one. Bytes past the end read as 0, so a variable
// operand with nothing left still gives size 1, which ApplySprm then finds too long for the rest.
u32 SprmOperandSize(int version, u16 code, std::span<const u8> operand) {
  const auto byte = [&](std::size_t i) -> u32 { return i < operand.size() ? operand[i] : 0; };
  if (code == 0xC615) return ChgTabsOperandSize(operand);
  // These two codes carry a 16-bit count that is one less than the whole size: the bytes 10 00
  // (hex) mean 16, hence 17 bytes in all.
  if (code == 0xD606 || code == 0xD608) return (byte(0) | byte(1) << 8) + 1;
  // The row's older length must be tried before the spra bits, which describe the Word 97 operand.
  // SameInWord6 matches neither test and falls through to them.
  if (version != Word97) {
    const SprmRow* row = FindSprmRow(code);
    if (row != nullptr && row->word6Length == CountedInWord6) return byte(0) + 1;
    if (row != nullptr && row->word6Length > 0) return static_cast<u32>(row->word6Length);
  }
  const int length = SprmOperandLength(SplitSprm(code).spra);
  return length == SprmVariable ? byte(0) + 1 : static_cast<u32>(length);
}

u32 SkipSprm(u16 code, std::span<const u8> grpprl, u16& pos) {
  const u32 size = SprmOperandSize(Word97, code, pos < grpprl.size() ? grpprl.subspan(pos) : std::span<const u8>());
  // Stops at 0xFFFF instead of wrapping, which would send a walk back to bytes it has already
  // passed. The position may end up beyond the grpprl, so the caller has to compare it with the
  // size.
  pos = static_cast<u16>(std::min<u32>(pos + size, 0xFFFF));
  return size;
}

// An index outside the table gives 0, the code that ApplySprm takes as nothing to do.
u16 PrmSprm(u32 isprm) { return isprm < PrmSprmTable.size() ? PrmSprmTable[isprm] : 0; }
u16 Word6Sprm(u8 number) { return Word6SprmTable[number]; }

namespace {

// Whether the record that the sprm's group changes is there.
bool HasTarget(const SprmTargets& targets, u8 sgc) {
  // Groups 1 and 5 share a pointer because the table record lies inside the paragraph record
  // (ptap). The handlers dereference their target without a test and depend on this check.
  switch (sgc) {
    case 1:
    case 5: return targets.pap != nullptr;
    case 2: return targets.chp != nullptr;
    case 4: return targets.sep != nullptr;
    default: return false;
  }
}

}  // namespace

// Expects pos at the operand's first byte, just after the code, and leaves it after the operand.
// Code 0 changes nothing and does not move pos.
SprmFields ApplySprm(int version, u16 code, const SprmTargets& targets, std::span<const u8> grpprl, u16& pos) {
  const SprmFields fields = SplitSprm(code);
  if (code == 0) return fields;
  const std::span<const u8> rest = pos < grpprl.size() ? grpprl.subspan(pos) : std::span<const u8>();
  const u32 size = SprmOperandSize(version, code, rest);
  if (size > rest.size()) {
    // An operand that runs past its grpprl is not applied and ends the walk.
    pos = static_cast<u16>(std::min<std::size_t>(grpprl.size(), 0xFFFF));
    return fields;
  }
  const SprmRow* row = FindSprmRow(code);
  // A code with no row, no action or no target record is still stepped over by its size below, so
  // the walk stays aligned with the next code.
  if (row != nullptr && row->action != nullptr && HasTarget(targets, fields.sgc)) {
    SprmCall call;
    call.version = version;
    call.code = code;
    call.targets = &targets;
    call.operand = ByteView(rest.data(), size);
    row->action(call);
  }
  pos = static_cast<u16>(pos + size);
  return fields;
}

// Returns a bit for each group met: a section sprm (sgc 4) sets bit 4, value 16. The bit means
// that the code occurred, even if its target was absent or its operand cut off.
u32 ApplyGrpprl(int version, bool oneByteNumbers, std::span<const u8> grpprl, const SprmTargets& targets) {
  u32 groups = 0;
  u16 pos = 0;
  const std::size_t codeSize = oneByteNumbers ? 1 : 2;
  // Positions count in 16 bits, as every grpprl's stored length does.
  grpprl = grpprl.first(std::min<std::size_t>(grpprl.size(), 0xFFFF));
  // Every sprm needs its code and at least one operand byte; a lone last byte is padding.
  while (pos + codeSize < grpprl.size()) {
    u16 code = 0;
    if (oneByteNumbers) {
      code = Word6Sprm(FetchU8(grpprl, pos));
      // A number without a code has an operand of unknown length: nothing after it can be read.
      if (code == 0) break;
    } else {
      code = FetchU16(grpprl, pos);
    }
    const SprmFields fields = ApplySprm(version, code, targets, grpprl, pos);
    if (code != 0) groups |= 1U << fields.sgc;
  }
  return groups;
}

namespace {

// The first count bytes of a grpprl, or as many as it holds.
std::span<const u8> Head(const std::vector<u8>& grpprl, std::size_t count) {
  return std::span<const u8>(grpprl).first(std::min(count, grpprl.size()));
}

}  // namespace

// Only the character record is a target, so modifiers of other groups are skipped. The style sheet
// goes along for handlers that go back to the style's own values.
void ApplyChpx(CHP& chp, const CHPX& chpx, const STSH* stsh) {
  SprmTargets targets;
  targets.chp = &chp;
  targets.stsh = stsh;
  ApplyGrpprl(Word97, false, Head(chpx.grpprl, chpx.cb), targets);
}

void ApplyChpxWord6(CHP& chp, const CHPX& chpx, const STSH* stsh) {
  SprmTargets targets;
  targets.chp = &chp;
  targets.stsh = stsh;
  ApplyGrpprl(6, true, Head(chpx.grpprl, chpx.cb), targets);
}

void ApplyPapx(PAP& pap, const PAPX& papx, const STSH* stsh, const ByteView* data) {
  // The style index is set before the modifiers run, since some handlers test it, and it is kept
  // even when no modifiers follow. cb counts its two bytes, hence cb - 2 below; under 5 there is
  // no room for a two-byte code and one operand byte.
  pap.istd = papx.istd;
  if (papx.cb < 5) return;
  SprmTargets targets;
  targets.pap = &pap;
  targets.stsh = stsh;
  targets.data = data;
  ApplyGrpprl(Word97, false, Head(papx.grpprl, papx.cb - 2U), targets);
}

void ApplyPapxWord6(PAP& pap, const PAPX& papx, const STSH* stsh) {
  pap.istd = papx.istd;
  // One less than in ApplyPapx, because the code takes one byte here: two for istd, one for the
  // number, one for the operand.
  if (papx.cb < 4) return;
  SprmTargets targets;
  targets.pap = &pap;
  targets.stsh = stsh;
  ApplyGrpprl(6, true, Head(papx.grpprl, papx.cb - 2U), targets);
}

// Returns 1 when the grpprl held at least one section sprm, else 0, also for one too short to hold
// any.
int ApplySepx(SEP& sep, const SEPX& sepx, const STSH* stsh) {
  if (sepx.cb < 3) return 0;
  SprmTargets targets;
  targets.sep = &sep;
  targets.stsh = stsh;
  return (ApplyGrpprl(Word97, false, Head(sepx.grpprl, sepx.cb), targets) & 1U << 4) != 0 ? 1 : 0;
}

int ApplySepxWord6(SEP& sep, const SEPX& sepx, const STSH* stsh) {
  SprmTargets targets;
  targets.sep = &sep;
  targets.stsh = stsh;
  return (ApplyGrpprl(6, true, Head(sepx.grpprl, sepx.cb), targets) & 1U << 4) != 0 ? 1 : 0;
}

// The operand as a number.

u32 SprmCall::Unsigned() const {
  // Reading advances a view, so a copy is read and the operand stays whole for further calls.
  ByteView bytes = operand;
  switch (operand.Size()) {
    case 1: return bytes.U8();
    case 2: return bytes.LE16();
    case 4: return bytes.LE32();
    default: return 0;
  }
}

// Extends from the operand's own width: the single byte 0xFF gives -1 here but 255 from Unsigned.
i32 SprmCall::Signed() const {
  switch (operand.Size()) {
    case 1: return static_cast<i8>(Unsigned());
    case 2: return static_cast<i16>(Unsigned());
    default: return static_cast<i32>(Unsigned());
  }
}

// The shared actions.

void SprmToggle(SprmCall& call, bool CHP::*flag) {
  const u8 value = ByteView(call.operand).U8();
  if (value == 0 || value == 1) {
    call.Chp().*flag = value == 1;
  } else if (value == 0x80 || value == 0x81) {
    // 0x80 takes the style's value and 0x81 its opposite: in a bold style, 0x81 makes the text not
    // bold. The flag is compared with the style, not with its present state, so applying it twice
    // gives the same result. Values other than these four leave it alone.
    CHP style;
    ChpFromStyle(style, call.Chp().istd, call.targets->stsh);
    call.Chp().*flag = value == 0x80 ? style.*flag : !(style.*flag);
  }
}

void SprmReadRecord(SprmCall& call, BRC& brc) {
  ByteView bytes = call.operand;
  ReadBrcByVersion(call.version, brc, bytes);
}

void SprmReadRecord(SprmCall& call, SHD& shd) {
  ByteView bytes = call.operand;
  ReadShd(shd, bytes);
}

void SprmReadRecord(SprmCall& call, DCS& dcs) {
  ByteView bytes = call.operand;
  ReadDcs(dcs, bytes);
}

void SprmReadRecord(SprmCall& call, DTTM& dttm) {
  ByteView bytes = call.operand;
  ReadDttm(dttm, bytes);
}

// Reads the older border layout and converts it, so that users of the record meet only BRC.
void SprmReadBrc10(SprmCall& call, BRC& brc) {
  ByteView bytes = call.operand;
  BRC10 old;
  ReadBrc10(old, bytes);
  brc = Brc10ToBrc(old);
}

// Paragraph sprms with conditions.

namespace {

bool OutlineStyle(const PAP& pap) { return pap.istd >= 1 && pap.istd <= 9; }

// The revision mark after a count byte: the flag, the author and the time.
template <typename Record>
void ReadPropRMark(SprmCall& call, Record& record) {
  // Serves PAP, CHP and SEP alike, which must keep the same names for these three fields. The
  // reads follow the byte order of the operand.
  ByteView bytes = call.Counted();
  record.fPropRMark = bytes.U8();
  record.ibstPropRMark = bytes.LE16();
  ReadDttm(record.dttmPropRMark, bytes);
}

}  // namespace

void SprmPIncLvl(SprmCall& call) {
  PAP& pap = call.Pap();
  if (!OutlineStyle(pap)) return;
  // The step is a signed byte: 0xFF takes style 3 to style 2 and lowers lvl by one as well.
  const i8 step = static_cast<i8>(call.Unsigned());
  pap.istd = static_cast<u16>(pap.istd + step);
  pap.lvl = static_cast<u8>(pap.lvl + step);
}

void SprmPNest(SprmCall& call) {
  PAP& pap = call.Pap();
  // The step is relative and may be negative; an indent of 300 with a step of -500 stops at 0.
  pap.dxaLeft = std::max<i32>(0, pap.dxaLeft + call.Signed());
}

void SprmPDyaLine(SprmCall& call) {
  ByteView bytes = call.operand;
  call.Pap().lspd.dyaLine = static_cast<i16>(bytes.LE16());
  call.Pap().lspd.fMultLinespace = bytes.LE16();
}

// Bits 4-5 hold the vertical and bits 6-7 the horizontal choice, and 3 means leave as it is. The
// value 0x70 thus keeps pcVert and sets pcHorz to 1.
void SprmPPc(SprmCall& call) {
  const u32 value = call.Unsigned();
  if (((value >> 4) & 3) != 3) call.Pap().pcVert = (value >> 4) & 3;
  if (((value >> 6) & 3) != 3) call.Pap().pcHorz = (value >> 6) & 3;
}

void SprmPFrameTextFlow(SprmCall& call) {
  const u32 value = call.Unsigned();
  call.Pap().fVertical = (value & 1) != 0;
  call.Pap().fBackward = (value & 2) != 0;
  call.Pap().fRotateFont = (value & 4) != 0;
}

void SprmPAnld(SprmCall& call) {
  ByteView bytes = call.Counted();
  // The record is read only when the operand holds it whole.
  if (!bytes.Has(call.Word6() ? 52 : 84)) return;
  ReadAnld(call.version, call.Pap().anld, bytes);
}

void SprmPPropRMark(SprmCall& call) { ReadPropRMark(call, call.Pap()); }

void SprmPOutLvl(SprmCall& call) {
  if (OutlineStyle(call.Pap())) call.Pap().lvl = static_cast<u8>(call.Unsigned());
}

void SprmPNumRM(SprmCall& call) {
  ByteView bytes = call.Counted();
  if (bytes.Has(128)) ReadNumrm(call.Pap().numrm, bytes);
}

// Character sprms with conditions.

void SprmCPicLocation(SprmCall& call) {
  // The older form has a count byte before the four-byte position; without skipping it the
  // position would be read one byte off.
  ByteView bytes = call.Word6() ? call.Counted() : call.operand;
  call.Chp().fcPic = static_cast<i32>(bytes.LE32());
  call.Chp().fSpec = true;
}

void SprmCChs(SprmCall& call) { call.Chp().fChsDiff = (ByteView(call.operand).U8() & 1) != 0; }

void SprmCSymbol(SprmCall& call) {
  CHP& chp = call.Chp();
  if (call.Word6()) {
    ByteView bytes = call.Counted();
    chp.ftcSym = bytes.LE16();
    // The older form stores a single byte, moved into the range from 0xF000: 0x4A becomes 0xF04A.
    // The newer form below stores the full 16-bit character.
    chp.xchSym = static_cast<u16>(0xF000 + bytes.U8());
  } else {
    ByteView bytes = call.operand;
    chp.ftcSym = bytes.LE16();
    chp.xchSym = bytes.LE16();
  }
  chp.fSpec = true;
}

void SprmCHighlight(SprmCall& call) {
  call.Chp().icoHighlight = call.Unsigned() & 0x1F;
  call.Chp().fHighlight = call.Chp().icoHighlight != 0;
}

void SprmCDefault(SprmCall& call) {
  CHP& chp = call.Chp();
  chp.fBold = chp.fItalic = chp.fOutline = chp.fSmallCaps = chp.fCaps = chp.fVanish = chp.fStrike = chp.fShadow = false;
  chp.kul = 0;
  chp.ico = 0;
}

void SprmCPlain(SprmCall& call) {
  CHP& chp = call.Chp();
  // The picture and symbol handlers set fSpec, so it is carried over the reset; the other fields
  // come from the style, which must be looked up before chp is overwritten.
  const bool fSpec = chp.fSpec;
  CHP style;
  ChpFromStyle(style, chp.istd, call.targets->stsh);
  chp = style;
  chp.fSpec = fSpec;
}

// Size 0 and position 128 mean no change. The middle byte is read only to reach the position,
// which is signed: 0xFA gives -6.
void SprmCSizePos(SprmCall& call) {
  ByteView bytes = call.operand;
  const u8 size = bytes.U8();
  bytes.U8();
  const u8 position = bytes.U8();
  if (size != 0) call.Chp().hps = size;
  if (position != 128) call.Chp().hpsPos = static_cast<i8>(position);
}

void SprmCLid(SprmCall& call) {
  const u16 lid = static_cast<u16>(call.Unsigned());
  call.Chp().lid = call.Chp().lidDefault = call.Chp().lidFE = lid;
}

// The size stays as it was; ApplySprm still passes the operand, so later modifiers apply.
void SprmCHpsInc(SprmCall&) {
  PutMessageText(
      stderr, _("This document has an unsupported sprm (sprmCHpsInc), please mail the varnelle maintainers with this "
                "document, as i haven't been able to get any examples of it so as to figure out how to handle it\n"));
}

void SprmCHpsNew50(SprmCall& call) {
  ByteView bytes = call.Counted();
  const u16 hps = bytes.LE16();
  // An operand too short for the two bytes keeps the old size.
  if (!bytes.Failed()) call.Chp().hps = hps;
}

void SprmCHpsInc1(SprmCall& call) {
  ByteView bytes = call.Counted();
  const i16 step = static_cast<i16>(bytes.LE16());
  if (bytes.Failed()) return;
  // The sum is formed in 32 bits and then held within 8 to 32766: a size of 20 with a step of -15
  // gives 8.
  call.Chp().hps = static_cast<u16>(std::clamp<i32>(call.Chp().hps + step, 8, 32766));
}

void SprmCHpsMul(SprmCall& call) {
  // The operand is a percentage. Multiplying first keeps the precision, and the division rounds
  // down: 25 at 50 percent gives 12.
  call.Chp().hps = static_cast<u16>(static_cast<u32>(call.Chp().hps) * call.Unsigned() / 100);
}

void SprmCPropRMark(SprmCall& call) { ReadPropRMark(call, call.Chp()); }

void SprmCIcoBi(SprmCall& call) { call.Chp().icoBi = ByteView(call.operand).U8(); }

void SprmCDispFldRMark(SprmCall& call) {
  ByteView bytes = call.Counted();
  CHP& chp = call.Chp();
  chp.fDispFldRMark = bytes.U8();
  chp.ibstDispFldRMark = bytes.LE16();
  ReadDttm(chp.dttmDispFldRMark, bytes);
  // The array's own length, not the count byte, sets how many characters are read.
  for (u16& c : chp.xstDispFldRMark) c = bytes.LE16();
}

// Section sprms with conditions.

void SprmSOlstAnm(SprmCall& call) {
  ByteView bytes = call.Counted();
  // Needs the whole 212 bytes in either version; a shorter operand leaves olstAnm untouched rather
  // than partly filled.
  if (bytes.Has(212)) ReadOlst(call.version, call.Sep().olstAnm, bytes);
}

void SprmSPropRMark(SprmCall& call) { ReadPropRMark(call, call.Sep()); }
