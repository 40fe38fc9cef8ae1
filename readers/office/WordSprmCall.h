#pragma once
// Inside the property modifiers: one sprm being applied (`SprmCall`), the rows of the generated sprm
// table (WordSprmTable.cpp, from data/word-sprms.txt) and the handlers its rows name. The handlers of
// plain values live in WordSprms.cpp, those of structured operands in WordComplexSprms.cpp.
#include <array>

#include "readers/office/WordSprms.h"

struct SprmCall {
  int version = Word97;
  u16 code = 0;
  const SprmTargets* targets = nullptr;
  ByteView operand;  // exactly the operand's bytes, a count byte included

  PAP& Pap() const { return *targets->pap; }
  CHP& Chp() const { return *targets->chp; }
  SEP& Sep() const { return *targets->sep; }
  TAP& Tap() const { return targets->pap->ptap; }
  // The operand as a number of its size (1, 2 or 4 bytes; others 0), zero- or sign-extended.
  u32 Unsigned() const;
  i32 Signed() const;
  // The bytes after a count byte.
  ByteView Counted() const { return operand.From(1); }
  bool Word6() const { return version != Word97; }
};

// How a code's operand looks in a Word 6 grpprl when not as in Word 97.
constexpr i8 SameInWord6 = -1;
constexpr i8 CountedInWord6 = -2;

struct SprmRow {
  u16 code;
  const char* name;
  i8 word6Length;  // SameInWord6, CountedInWord6 or a fixed length
  void (*action)(SprmCall& call);  // none for a code whose operand is only skipped
};
constexpr int SprmRowCount = 227;
// In ascending order of code.
extern const SprmRow SprmTable[SprmRowCount];
extern const std::array<u16, 128> PrmSprmTable;
extern const std::array<u16, 256> Word6SprmTable;
const SprmRow* FindSprmRow(u16 code);

// The actions that the table's rows share.
void SprmToggle(SprmCall& call, bool CHP::*flag);
void SprmReadRecord(SprmCall& call, BRC& brc);
void SprmReadRecord(SprmCall& call, SHD& shd);
void SprmReadRecord(SprmCall& call, DCS& dcs);
void SprmReadRecord(SprmCall& call, DTTM& dttm);
void SprmReadBrc10(SprmCall& call, BRC& brc);

// The length of a tab change with close ranges (0xC615) from its count byte on.
u32 ChgTabsOperandSize(std::span<const u8> operand);

// Handlers of plain values (WordSprms.cpp).
void SprmPIncLvl(SprmCall& call);
void SprmPNest(SprmCall& call);
void SprmPDyaLine(SprmCall& call);
void SprmPPc(SprmCall& call);
void SprmPFrameTextFlow(SprmCall& call);
void SprmPAnld(SprmCall& call);
void SprmPPropRMark(SprmCall& call);
void SprmPOutLvl(SprmCall& call);
void SprmPNumRM(SprmCall& call);
void SprmCPicLocation(SprmCall& call);
void SprmCChs(SprmCall& call);
void SprmCSymbol(SprmCall& call);
void SprmCHighlight(SprmCall& call);
void SprmCDefault(SprmCall& call);
void SprmCPlain(SprmCall& call);
void SprmCSizePos(SprmCall& call);
void SprmCLid(SprmCall& call);
void SprmCHpsInc(SprmCall& call);
void SprmCHpsNew50(SprmCall& call);
void SprmCHpsInc1(SprmCall& call);
void SprmCHpsMul(SprmCall& call);
void SprmCPropRMark(SprmCall& call);
void SprmCIcoBi(SprmCall& call);
void SprmCDispFldRMark(SprmCall& call);
void SprmSOlstAnm(SprmCall& call);
void SprmSPropRMark(SprmCall& call);

// Handlers of structured operands (WordComplexSprms.cpp).
void SprmPChgTabsPapx(SprmCall& call);
void SprmPChgTabs(SprmCall& call);
void SprmPIstdPermute(SprmCall& call);
void SprmCIstdPermute(SprmCall& call);
void SprmCMajority(SprmCall& call);
void SprmCMajority50(SprmCall& call);
void SprmPHugePapx(SprmCall& call);
void SprmTDxaLeft(SprmCall& call);
void SprmTDxaGapHalf(SprmCall& call);
void SprmTTableBorders(SprmCall& call);
void SprmTDefTable10(SprmCall& call);
void SprmTDefTable(SprmCall& call);
void SprmTDefTableShd(SprmCall& call);
void SprmTTlp(SprmCall& call);
void SprmTSetBrc(SprmCall& call);
void SprmTInsert(SprmCall& call);
void SprmTDelete(SprmCall& call);
void SprmTDxaCol(SprmCall& call);
void SprmTMerge(SprmCall& call);
void SprmTSplit(SprmCall& call);
void SprmTSetBrc10(SprmCall& call);
void SprmTSetShd(SprmCall& call);
void SprmTSetShdOdd(SprmCall& call);
void SprmTTextFlow(SprmCall& call);
void SprmTVertMerge(SprmCall& call);
void SprmTVertAlign(SprmCall& call);
