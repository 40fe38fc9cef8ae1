#pragma once
// The style sheet of a Word document (`STSH`): every style read from the table stream and resolved
// against its base style into whole records, and the character and paragraph properties in force
// at a file position (the style's, then the run's exceptions from its formatted disk page).
//
// A paragraph style resolves into a `PAP` with its `CHP`; a character style into one merged `CHPX`
// applied over the default `CHP`. A style that cannot be resolved (a cycle, a chain of more than 11
// bases, a base outside the sheet) keeps no properties: every lookup of it gives the defaults.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "readers/office/WordProperties.h"
#include "readers/office/WordStructures.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

constexpr u16 NoStyle = 0xFFF;

struct STD {
  u16 sti = 0;
  bool fScratch = false, fInvalHeight = false, fHasUpe = false, fMassCopy = false;
  u8 sgc = 0;  // 1 paragraph style, 2 character style
  u16 istdBase = NoStyle;
  u8 cupx = 0;
  u16 istdNext = 0;
  u16 bchUpe = 0;
  bool fAutoRedef = false, fHidden = false;
  std::string name;  // Word 97 names keep the low byte of each character
  // The stored UPXs: for a paragraph style the first holds the istd and then its grpprl.
  std::vector<std::vector<u8>> upx;
  // Resolved: a paragraph style's records, a character style's merged exceptions.
  bool resolved = false;
  std::unique_ptr<PAP> pap;
  CHP chp;
  CHPX chpx;
};

struct STSH {
  u16 cstd = 0, cbSTDBaseInFile = 0;
  bool fStdStylenamesWritten = false;
  u16 stiMaxWhenSaved = 0, istdMaxFixedWhenSaved = 0, nVerBuiltInNamesWhenSaved = 0;
  std::array<u16, 3> rgftcStandardChpStsh{};
  // The sheet of a Word 6/95 document: its grpprls number their sprms with one byte.
  bool word6 = false;
  std::vector<STD> styles;
};

void InitStyleSheet(STSH& stsh);
void FreeStyleSheet(STSH& stsh);
// Reads the lcb bytes at fc of the table stream and resolves every style; lcb 0 leaves the sheet
// empty. cstd and every length inside are held to those bytes, each style to its own cbStd.
void ReadStyleSheet(STSH& stsh, u32 fc, u32 lcb, const ByteView& table);
// Reads one style from its cbStd bytes; gives 1 for the Word 6 form (cbSTDBaseInFile below 9).
int ReadStd(STD& std, u16 cbSTDBaseInFile, ByteView bytes);
void GenerateStyle(STSH& stsh, u16 istd);

// The properties of a style; any istd outside the sheet, or of a style not resolved, gives the
// defaults. The paragraph takes the style's name, cut to 99 characters.
void ChpFromStyle(CHP& chp, u16 istd, const STSH* stsh);
void PapFromStyle(PAP& pap, u16 istd, const STSH* stsh);

// The properties at a file position: the style's, then the exceptions of the run of the page that
// starts there (run 1 when none does). Give 1 when exceptions were applied.
int ChpAtFc(int version, CHP& chp, u32 fc, const FKP& fkp, const STSH* stsh);
int PapAtFc(int version, PAP& pap, u32 fc, const FKP& fkp, const STSH* stsh, const ByteView* data);

// A style's own grpprl merged over its base's: each code once, in ascending order, the own sprm
// winning.
void MergeChpx(CHPX& target, const std::vector<u8>& own);
// A Word 6 grpprl with 16-bit codes in place of its one-byte numbers; the operands keep their Word 6
// form. Stops at a number without a code.
std::vector<u8> ConvertGrpprlWord6(const std::vector<u8>& grpprl);
