/*
 * Parses a Word style sheet and answers which properties hold at a file position. ReadStyleSheet
 * has ReadStd unpack each raw style, then calls GenerateStyle base first, because GenerateStyle
 * builds on the base's finished records. Those records come back through PapFromStyle and
 * ChpFromStyle, which hand out defaults for a style not yet resolved. ChpAtFc and PapAtFc use the
 * same two lookups and lay the run's exceptions on top, so the STSH must be filled before either
 * is called.
 */
#include "readers/office/WordStyleSheet.h"

#include <algorithm>
#include <cstring>

#include "readers/office/WordSprms.h"

void InitStyleSheet(STSH& stsh) { stsh = STSH(); }
void FreeStyleSheet(STSH& stsh) { stsh = STSH(); }

namespace {

// Word 97 names count 16-bit characters; Word 6 names bytes; both end in a terminator.
std::string ReadName(ByteView& bytes, u16 cbSTDBaseInFile) {
  std::string name;
  if (cbSTDBaseInFile >= 9) {
    const u64 start = bytes.Position();
    const u16 cch = bytes.LE16();
    // The count is in characters but is held against bytes, so this only sifts out counts that
    // cannot fit; the Has(2) test in the loop is what stops a name at the end of the style.
    if (cch <= bytes.Size() - std::min<u64>(bytes.Size(), cbSTDBaseInFile)) {
      for (u16 i = 0; i < cch && bytes.Has(2); ++i) name.push_back(static_cast<char>(bytes.LE16() & 0xFF));
      bytes.Skip(2);
      return name;
    }
    // A count too large for the style is the one-byte count of the older form.
    bytes.Seek(start);
  }
  const u8 cch = bytes.U8();
  for (u8 i = 0; i < cch && bytes.Has(1); ++i) name.push_back(static_cast<char>(bytes.U8()));
  bytes.Skip(1);
  return name;
}

}  // namespace

int ReadStd(STD& std, u16 cbSTDBaseInFile, ByteView bytes) {
  std = STD();
  const u16 first = bytes.LE16();
  std.sti = first & 0xFFF;
  std.fScratch = (first & 0x1000) != 0;
  std.fInvalHeight = (first & 0x2000) != 0;
  std.fHasUpe = (first & 0x4000) != 0;
  std.fMassCopy = (first & 0x8000) != 0;
  // The words are split into bit fields: a second word of 0xFFF1 gives sgc 1 and istdBase 0xFFF,
  // which is NoStyle; a third of 0x0012 gives cupx 2 and istdNext 1.
  const u16 second = bytes.LE16();
  std.sgc = second & 0xF;
  std.istdBase = second >> 4;
  const u16 third = bytes.LE16();
  std.cupx = third & 0xF;
  std.istdNext = third >> 4;
  std.bchUpe = bytes.LE16();
  if (cbSTDBaseInFile >= 9) {
    const u16 flags = bytes.LE16();
    std.fAutoRedef = (flags & 1) != 0;
    std.fHidden = (flags & 2) != 0;
  }
  // The name starts where the sheet says the fixed part ends, not where the reads above stopped,
  // so extra fields of a longer fixed part are passed over.
  bytes.Seek(std::min<u64>(cbSTDBaseInFile, bytes.Size()));
  std.name = ReadName(bytes, cbSTDBaseInFile);
  // For any other pairing of kind and count upx stays empty, and GenerateStyle then leaves the
  // style unresolved.
  const bool known = (std.sgc == 1 && std.cupx == 2) || (std.sgc == 2 && std.cupx == 1);
  for (int i = 0; known && i < std.cupx && !bytes.AtEnd(); ++i) {
    // Each UPX starts at an even offset within the style; after an odd-length part one pad byte is
    // skipped.
    if (bytes.Position() % 2 != 0) bytes.Skip(1);
    const u16 cbUpx = bytes.LE16();
    // A UPX cut short by the style's end keeps what is there.
    const ByteView upx = bytes.Rest().Sub(0, std::min<u64>(cbUpx, bytes.Remaining()));
    std.upx.emplace_back(upx.Bytes().begin(), upx.Bytes().end());
    bytes.Skip(std::min<u64>(cbUpx, bytes.Remaining()));
  }
  return cbSTDBaseInFile < 9 ? 1 : 0;
}

namespace {

bool ResolvedStyle(const STSH* stsh, u16 istd) {
  return stsh != nullptr && istd < stsh->styles.size() && stsh->styles[istd].resolved;
}

}  // namespace

void ChpFromStyle(CHP& chp, u16 istd, const STSH* stsh) {
  if (!ResolvedStyle(stsh, istd)) {
    InitChp(chp);
    return;
  }
  const STD& style = stsh->styles[istd];
  if (style.sgc == 1) {
    CopyChp(chp, style.chp);
  } else if (style.sgc == 2) {
    // A character style keeps only its differences, so the CHP is rebuilt from the defaults at
    // each lookup. The istd is set last so that it stands whatever the sprms wrote.
    InitChp(chp);
    SprmTargets targets;
    targets.chp = &chp;
    targets.stsh = stsh;
    // The merged grpprl has 16-bit codes; a Word 6 sheet's operands keep their Word 6 form.
    ApplyGrpprl(stsh->word6 ? 6 : Word97, false, style.chpx.grpprl, targets);
    chp.istd = style.chpx.istd;
  }
}

void PapFromStyle(PAP& pap, u16 istd, const STSH* stsh) {
  if (!ResolvedStyle(stsh, istd) || stsh->styles[istd].sgc != 1 || !stsh->styles[istd].pap) {
    InitPap(pap);
    return;
  }
  const STD& style = stsh->styles[istd];
  CopyPap(pap, *style.pap);
  // The stored PAP was built from the base's and may carry the base's name. Clearing the field and
  // copying at most StyleNameSize - 1 bytes leaves this style's name with a zero after it.
  pap.styleName.fill('\0');
  std::memcpy(pap.styleName.data(), style.name.data(), std::min<std::size_t>(style.name.size(), StyleNameSize - 1));
}

namespace {

// One sprm of a grpprl: its code and where its operand lies.
struct SprmAt {
  u16 code;
  std::span<const u8> bytes;  // code and operand
};

bool CodeLess(const void* a, const void* b) {
  return static_cast<const SprmAt*>(a)->code < static_cast<const SprmAt*>(b)->code;
}
bool CodeEqual(const void* a, const void* b) {
  return static_cast<const SprmAt*>(a)->code == static_cast<const SprmAt*>(b)->code;
}

// The sprms of a grpprl with 16-bit codes, each whole; a sprm that does not fit ends the list.
std::vector<SprmAt> SplitGrpprl(std::span<const u8> grpprl, int version) {
  std::vector<SprmAt> sprms;
  u16 pos = 0;
  grpprl = grpprl.first(std::min<std::size_t>(grpprl.size(), 0xFFFF));
  // A sprm needs its two code bytes and at least one operand byte. The cap at 0xFFFF above keeps
  // the 16-bit pos from wrapping.
  while (pos + 2U < grpprl.size()) {
    const u16 start = pos;
    const u16 code = FetchU16(grpprl, pos);
    const u32 size = SprmOperandSize(version, code, grpprl.subspan(pos));
    if (size > grpprl.size() - pos) break;
    pos = static_cast<u16>(pos + size);
    sprms.push_back({code, grpprl.subspan(start, pos - start)});
  }
  return sprms;
}

}  // namespace

void MergeChpx(CHPX& target, const std::vector<u8>& own) {
  // Both grpprls have 16-bit codes; the operands' form does not change their lengths here since a
  // Word 6 sheet's were measured in that form when converted.
  const std::vector<SprmAt> ownSprms = SplitGrpprl(own, Word97);
  const std::vector<SprmAt> baseSprms = SplitGrpprl(target.grpprl, Word97);
  if (ownSprms.empty() && baseSprms.empty()) return;
  BinaryTree tree(CodeLess, CodeEqual);
  // Own sprms are inserted ahead of the base's, and that order lets the own one win where codes
  // match. The tree holds pointers into this vector, so it must be complete before the first
  // insert: growing it could move the elements.
  std::vector<SprmAt> all = ownSprms;
  all.insert(all.end(), baseSprms.begin(), baseSprms.end());
  for (SprmAt& sprm : all) tree.InsertNode(&sprm);
  std::vector<u8> merged;
  for (BinaryTree::Node* node = tree.NextTreeNode(nullptr); node != nullptr; node = tree.NextTreeNode(node)) {
    const SprmAt& sprm = *static_cast<const SprmAt*>(node->data);
    merged.insert(merged.end(), sprm.bytes.begin(), sprm.bytes.end());
  }
  target.grpprl = std::move(merged);
  // cb saturates at 255, since a plain cast would turn a 256-byte grpprl into 0; the vector's size
  // remains the true length.
  target.cb = static_cast<u8>(std::min<std::size_t>(target.grpprl.size(), 0xFF));
}

std::vector<u8> ConvertGrpprlWord6(const std::vector<u8>& grpprl) {
  std::vector<u8> converted;
  std::span<const u8> bytes(grpprl);
  bytes = bytes.first(std::min<std::size_t>(bytes.size(), 0xFFFF));
  u16 pos = 0;
  while (pos + 1U < bytes.size()) {
    const u16 code = Word6Sprm(FetchU8(bytes, pos));
    if (code == 0) break;
    const u32 size = SprmOperandSize(6, code, bytes.subspan(pos));
    if (size > bytes.size() - pos) break;
    // The code goes out low byte first and the operand unchanged, so a 2-byte sprm with a 1-byte
    // operand grows to 3 bytes.
    converted.push_back(static_cast<u8>(code));
    converted.push_back(static_cast<u8>(code >> 8));
    converted.insert(converted.end(), bytes.begin() + pos, bytes.begin() + pos + size);
    pos = static_cast<u16>(pos + size);
  }
  return converted;
}

// The base must have been generated before this call, otherwise the lookups below quietly give
// defaults in its place. The resolved flag is set last in each branch, once the records are in
// place.
void GenerateStyle(STSH& stsh, u16 istd) {
  if (istd >= stsh.styles.size()) return;
  STD& style = stsh.styles[istd];
  if (style.upx.empty()) return;
  const u16 base = style.istdBase;
  if (style.sgc == 1) {
    auto pap = std::make_unique<PAP>();
    PapFromStyle(*pap, base, &stsh);
    ByteView first(style.upx[0]);
    PAPX papx;
    papx.cb = static_cast<u16>(style.upx[0].size());
    papx.istd = first.LE16();
    papx.grpprl.assign(style.upx[0].begin() + std::min<std::size_t>(2, style.upx[0].size()), style.upx[0].end());
    if (stsh.word6) {
      ApplyPapxWord6(*pap, papx, &stsh);
    } else {
      ApplyPapx(*pap, papx, &stsh, nullptr);
    }
    CHP chp;
    ChpFromStyle(chp, base, &stsh);
    if (style.upx.size() > 1) {
      CHPX chpx;
      chpx.grpprl = style.upx[1];
      chpx.cb = static_cast<u8>(std::min<std::size_t>(chpx.grpprl.size(), 0xFF));
      SprmTargets targets;
      targets.chp = &chp;
      targets.stsh = &stsh;
      // These are the stored bytes, still with one-byte codes in a Word 6 sheet, hence the flag;
      // ChpFromStyle passes false because its grpprl has been converted.
      ApplyGrpprl(stsh.word6 ? 6 : Word97, stsh.word6, chpx.grpprl, targets);
    }
    chp.istd = 10;
    style.pap = std::move(pap);
    style.chp = chp;
    style.resolved = true;
  } else if (style.sgc == 2) {
    CHPX chpx;
    if (base < stsh.styles.size() && stsh.styles[base].sgc == 2 && stsh.styles[base].resolved)
      chpx = stsh.styles[base].chpx;
    MergeChpx(chpx, stsh.word6 ? ConvertGrpprlWord6(style.upx[0]) : style.upx[0]);
    chpx.istd = istd;
    style.chpx = std::move(chpx);
    style.resolved = true;
  }
}

void ReadStyleSheet(STSH& stsh, u32 fc, u32 lcb, const ByteView& table) {
  InitStyleSheet(stsh);
  if (lcb == 0 || fc >= table.Size()) return;
  ByteView sheet = table.Sub(fc, std::min<u64>(lcb, table.Size() - fc));
  const u16 cbStshi = sheet.LE16();
  // A second view over the same bytes: reading the fields does not move sheet, and the skip below
  // passes the whole header at its stated length.
  ByteView stshi = sheet.Rest();
  stsh.cstd = stshi.LE16();
  stsh.cbSTDBaseInFile = stshi.LE16();
  stsh.fStdStylenamesWritten = (stshi.LE16() & 1) != 0;
  stsh.stiMaxWhenSaved = stshi.LE16();
  stsh.istdMaxFixedWhenSaved = stshi.LE16();
  stsh.nVerBuiltInNamesWhenSaved = stshi.LE16();
  stsh.rgftcStandardChpStsh[0] = stshi.LE16();
  // Seven 16-bit fields make up the first 14 bytes, so the second entry needs a cbStshi of at
  // least 16 and the third 18; entries left out stay 0.
  for (u16 i = 1; i < 3 && 14U + 2 * i <= cbStshi; ++i) stsh.rgftcStandardChpStsh[i] = stshi.LE16();
  if (!sheet.Skip(std::max<u16>(cbStshi, 14))) {
    stsh.cstd = 0;
    return;
  }
  stsh.word6 = stsh.cbSTDBaseInFile < 9;
  // Each style takes at least its 2-byte length: no more styles than the sheet has room for.
  stsh.cstd = static_cast<u16>(std::min<u64>(stsh.cstd, sheet.Remaining() / 2));
  stsh.styles.resize(stsh.cstd);
  for (STD& style : stsh.styles) {
    const u16 cbStd = sheet.LE16();
    if (sheet.Failed()) break;
    if (cbStd == 0) continue;
    // Each style is read inside its own bytes; the next starts after them, whatever it read.
    ReadStd(style, stsh.cbSTDBaseInFile, sheet.Rest().Sub(0, std::min<u64>(cbStd, sheet.Remaining())));
    sheet.Skip(std::min<u64>(cbStd, sheet.Remaining()));
  }
  // Styles without a base first (style 10, the default paragraph font's place, before the others),
  // then in up to 11 passes every style whose base is resolved.
  std::vector<u16> base(stsh.cstd), next(stsh.cstd);
  // An empty slot has no base and counts as resolved.
  for (u16 i = 0; i < stsh.cstd; ++i) base[i] = stsh.styles[i].istdBase;
  if (stsh.cstd > 10 && base[10] == NoStyle) GenerateStyle(stsh, 10);
  for (u16 i = 0; i < stsh.cstd; ++i)
    if (base[i] == NoStyle && i != 10) GenerateStyle(stsh, i);
  // base is the state before a pass and next the state after it. With style 1 based on 0 and 2
  // based on 1, the first pass generates 1 and the second generates 2. Two styles based on each
  // other never meet NoStyle, and a pass without progress ends the loop.
  for (int pass = 0; pass < 11; ++pass) {
    bool generated = false;
    for (u16 i = 0; i < stsh.cstd; ++i) {
      const u16 b = base[i];
      next[i] = b;
      if (b != NoStyle && b < stsh.cstd && base[b] == NoStyle) {
        GenerateStyle(stsh, i);
        next[i] = NoStyle;
        generated = true;
      }
    }
    base = next;
    if (!generated) break;
  }
}

int ChpAtFc(int version, CHP& chp, u32 fc, const FKP& fkp, const STSH* stsh) {
  // The incoming istd picks the style and is put back afterwards, because the lookup overwrites
  // the whole record.
  const u16 istd = chp.istd;
  ChpFromStyle(chp, istd, stsh);
  chp.istd = istd;
  const u32 run = FkpRunOfFc(fkp, fc);
  // Runs count from 1; a 0 would wrap to the largest u32 and fail the same bounds tests.
  if (run - 1 >= fkp.crun || run - 1 >= fkp.chpx.size() || fkp.chpx[run - 1].cb == 0) return 0;
  if (version == Word97) {
    ApplyChpx(chp, fkp.chpx[run - 1], stsh);
  } else {
    ApplyChpxWord6(chp, fkp.chpx[run - 1], stsh);
  }
  return 1;
}

int PapAtFc(int version, PAP& pap, u32 fc, const FKP& fkp, const STSH* stsh, const ByteView* data) {
  const u32 run = FkpRunOfFc(fkp, fc);
  const bool hasRun = run - 1 < fkp.crun && run - 1 < fkp.papx.size() && run - 1 < fkp.bx.size();
  const PAPX* papx = hasRun && fkp.bx[run - 1].offset != 0 ? &fkp.papx[run - 1] : nullptr;
  PapFromStyle(pap, papx != nullptr ? papx->istd : NoStyle, stsh);
  int applied = 0;
  // The istd takes the first 2 bytes, so there are exceptions only when cb exceeds 2.
  if (papx != nullptr && papx->cb > 2) {
    if (version == Word97) {
      ApplyPapx(pap, *papx, stsh, data);
    } else {
      ApplyPapxWord6(pap, *papx, stsh);
    }
    applied = 1;
  }
  if (papx != nullptr) pap.istd = papx->istd;
  // This comes last because it needs fTtp, which the exceptions just applied may have changed.
  if (hasRun) CopyPhe(pap.phe, fkp.bx[run - 1].phe, pap.fTtp != 0);
  return applied;
}
