// The Word formatting library on its own, below the whole-conversion fuzzing: byte 0 picks what the
// rest of the input is, and the records it changes must stay usable whatever the bytes say - never a
// read outside them, a crash, a sanitizer report or a hang.
//   0: a Word 97 grpprl applied to a paragraph (with a table row of 64 cells), a character and a
//      section record; the input is also the data stream that huge paragraph exceptions point into
//   1: the same as a Word 6 grpprl of one-byte sprm numbers
//   2: a style sheet, read and resolved, and every style looked up
//   3: a style sheet (the first half) and a Word 97 grpprl (the second) applied over its styles
//   4: the operand of every table sprm and every sprm with a structured operand, in turn
#include <cstddef>
#include <cstdint>
#include <vector>

#include "readers/office/WordSprms.h"
#include "readers/office/WordStyleSheet.h"

namespace {

PAP FullRow() {
  PAP pap;
  pap.ptap.itcMac = MaxTableCells;
  for (int i = 0; i <= MaxTableCells; ++i) pap.ptap.rgdxaCenter[i] = static_cast<i16>(100 * i);
  return pap;
}

void ApplyEverywhere(int version, std::span<const u8> grpprl, const STSH* stsh, const ByteView* data) {
  PAP pap = FullRow();
  CHP chp;
  SEP sep;
  SprmTargets targets;
  targets.pap = &pap;
  targets.chp = &chp;
  targets.sep = &sep;
  targets.stsh = stsh;
  targets.data = data;
  ApplyGrpprl(version, version != Word97, grpprl, targets);
}

void LookUpEveryStyle(const STSH& stsh) {
  for (u32 istd = 0; istd <= stsh.styles.size(); ++istd) {
    PAP pap;
    CHP chp;
    PapFromStyle(pap, static_cast<u16>(istd), &stsh);
    ChpFromStyle(chp, static_cast<u16>(istd), &stsh);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const u8> rest(bytes + 1, size - 1);
  const ByteView data(rest);
  switch (bytes[0] % 5) {
    case 0: ApplyEverywhere(Word97, rest, nullptr, &data); break;
    case 1: ApplyEverywhere(6, rest, nullptr, nullptr); break;
    case 2: {
      STSH stsh;
      ReadStyleSheet(stsh, 0, static_cast<u32>(rest.size()), data);
      LookUpEveryStyle(stsh);
      break;
    }
    case 3: {
      STSH stsh;
      const std::size_t half = rest.size() / 2;
      ReadStyleSheet(stsh, 0, static_cast<u32>(half), data);
      ApplyEverywhere(stsh.word6 ? 6 : Word97, rest.subspan(half), &stsh, &data);
      break;
    }
    default: {
      for (u16 code : {0x9601, 0x9602, 0xD605, 0xD606, 0xD608, 0xD609, 0x740A, 0xD620, 0x7621, 0x5622, 0x7623,
                       0x5624, 0x5625, 0xD626, 0x7627, 0x7628, 0x7629, 0xD62B, 0xD62C, 0xC60D, 0xC615, 0xC601,
                       0xCA31, 0xCA47, 0xCA4C, 0xC63E, 0xC645, 0xD202, 0x6645}) {
        std::vector<u8> grpprl = {static_cast<u8>(code), static_cast<u8>(code >> 8)};
        grpprl.insert(grpprl.end(), rest.begin(), rest.end());
        for (int version : {Word97, 6}) ApplyEverywhere(version, grpprl, nullptr, &data);
      }
    }
  }
  return 0;
}
