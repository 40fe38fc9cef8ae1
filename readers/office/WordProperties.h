#pragma once
// The property records of MS Word documents as the Word reader keeps them: character (`CHP`),
// paragraph (`PAP`, with the table row `TAP`) and section properties (`SEP`), the small records
// inside them with the byte layouts Word stores them in, the carriers of property exceptions
// (`CHPX`, `PAPX`, `SEPX`), the little-endian readers of every Word structure, and `BinaryTree`.
//
// Every Word version shares one form in memory, that of Word 97; Word 6/95 and Word 2 data are
// converted on reading. A version number here is the document's Word version byte: 8 is Word 97
// and later, anything else the older two-byte forms.
//
// Every reader reads through a bounded view or a page span: a read past the end gives 0, never a
// byte outside the data. The records are plain values; a cleared record is a value-initialised one,
// so the default table row needs no state of its own.
#include <array>
#include <span>
#include <vector>

#include "utils/ByteView.h"
#include "utils/typedfs.h"

constexpr int Word97 = 8;

// Position readers: from a block in memory at a 16-bit counter, which they advance by what they
// read. A byte outside the block reads as 0; FetchU16 on no block at all gives 0 and sets the
// counter to 0xFFFF.
u8 PeekU8(std::span<const u8> block, u16 pos);
u8 FetchU8(std::span<const u8> block, u16& pos);
u16 FetchU16(std::span<const u8> block, u16& pos);
u32 FetchU32(std::span<const u8> block, u16& pos);
// Cursor readers: from a stream or a part of one, at its cursor (ByteView: 0 past the end).
u8 ReadU8(ByteView& source);
u16 ReadU16(ByteView& source);
u32 ReadU32(ByteView& source);

// A piece's property modifier: one sprm with its value, or the index of a grpprl of the piece table.
struct PRM {
  bool fComplex = false;
  u8 isprm = 0;      // when not complex
  u8 val = 0;        // when not complex
  u16 igrpprl = 0;   // when complex
};
void InitPrm(PRM& prm);
void ReadPrm(PRM& prm, ByteView& source);

struct LSPD {
  i16 dyaLine = 0;
  u16 fMultLinespace = 0;
};
void ReadLspd(LSPD& lspd, ByteView& source);

// A border in its Word 97 form, which the older forms are converted to.
struct BRC {
  u8 dptLineWidth = 0;
  u8 brcType = 0;
  u8 ico = 0;
  u8 dptSpace = 0;  // 5 bits
  bool fShadow = false;
  bool fFrame = false;
};
void InitBrc(BRC& brc);
void CopyBrc(BRC& to, const BRC& from);
void ReadBrc(BRC& brc, ByteView& source);       // 4 bytes
void ReadBrcWord6(BRC& brc, ByteView& source);  // 2 bytes
// The form of the version: 4 bytes for Word 97, else 2; gives the bytes read.
int ReadBrcByVersion(int version, BRC& brc, ByteView& source);

// The border of Word 2 and of Word 6 table cells: two lines' widths and spacings in 16 bits.
struct BRC10 {
  u16 bits = 0;
};
int ReadBrc10(BRC10& brc10, ByteView& source);  // gives 2
BRC Brc10ToBrc(const BRC10& brc10);

struct SHD {
  u8 icoFore = 0, icoBack = 0, ipat = 0;
};
void InitShd(SHD& shd);
void CopyShd(SHD& to, const SHD& from);
void ReadShd(SHD& shd, ByteView& source);

struct DCS {
  u8 fdct = 0, count = 0, reserved = 0;
};
void InitDcs(DCS& dcs);
void ReadDcs(DCS& dcs, ByteView& source);

struct TBD {
  u8 jc = 0, tlc = 0;
};
void InitTbd(TBD& tbd);
void CopyTbd(TBD& to, const TBD& from);
void ReadTbd(TBD& tbd, ByteView& source);

struct DTTM {
  u8 mint = 0, hr = 0, dom = 0, mon = 0, wdy = 0;
  u16 yr = 0;
};
void InitDttm(DTTM& dttm);
void CopyDttm(DTTM& to, const DTTM& from);
void ReadDttm(DTTM& dttm, ByteView& source);
void SetDttm(DTTM& dttm, u16 low, u16 high);

// Paragraph height, in the plain layout of a paragraph page or the layout of a table row.
struct PHE {
  u8 flags = 0;  // fSpare, fUnk, fDiffLines from bit 0
  u8 clMac = 0;
  u16 reserved = 0;
  i32 dxaCol = 0;
  u32 dylLine = 0;  // dymLine; in the table layout dymTableHeight
  // The table layout's first word.
  bool fSpare = false, fUnk = false;
  u32 dcpTtpNext = 0;
};
void InitPhe(PHE& phe);
void ReadPhe(PHE& phe, bool tableLayout, std::span<const u8> page, u16& pos);
void ReadPheWord6(PHE& phe, std::span<const u8> page, u16& pos);
void CopyPhe(PHE& to, const PHE& from, bool tableLayout);

// A table cell.
struct TC {
  u16 flags = 0;  // fFirstMerged, fMerged, fVertical, fBackward, fRotateFont, fVertMerge, fVertRestart, vertAlign (2)
  u16 reserved = 0;
  BRC brcTop, brcLeft, brcBottom, brcRight;
};
void InitTc(TC& tc);
void CopyTc(TC& to, const TC& from);
// 20 bytes for Word 97, 10 (borders as BRC10) for the others; gives the bytes read.
int ReadTc(int version, TC& tc, ByteView& source);

struct ANLV {
  u8 nfc = 0, cxchTextBefore = 0, cxchTextAfter = 0;
  u8 flags1 = 0;  // jc (2), fPrev, fHang, fSetBold, fSetItalic, fSetSmallCaps, fSetCaps
  u8 flags2 = 0;  // fSetStrike, fSetKul, fPrevSpace, fBold, fItalic, fSmallCaps, fCaps, fStrike
  u8 kulIco = 0;  // kul (3), ico (5); bit 3 cleared on reading
  u16 ftc = 0, hps = 0, iStartAt = 0, dxaIndent = 0, dxaSpace = 0;
};
void InitAnlv(ANLV& anlv);
void ReadAnlv(ANLV& anlv, ByteView& source);

// Its first 16 bytes are laid out as an ANLV.
struct ANLD {
  ANLV anlv;
  u8 fNumber1 = 0, fNumberAcross = 0, fRestartHdn = 0, fSpareX = 0;
  std::array<u16, 32> rgxch{};
};
void InitAnld(ANLD& anld);
// 84 bytes for Word 97 (16-bit characters), 52 for the others (8-bit characters widened).
void ReadAnld(int version, ANLD& anld, ByteView& source);

struct NUMRM {
  u8 fNumRM = 0, spare1 = 0;
  u16 ibstNumRM = 0;
  DTTM dttmNumRM;
  std::array<u8, 9> rgbxchNums{};
  std::array<u8, 9> rgnfc{};
  u16 spare2 = 0;
  std::array<u32, 9> pnbr{};
  std::array<u16, 32> xst{};
};
void InitNumrm(NUMRM& numrm);
void ReadNumrm(NUMRM& numrm, ByteView& source);

struct OLST {
  std::array<ANLV, 9> rganlv{};
  u8 fRestartHdr = 0, fSpareOlst2 = 0, fSpareOlst3 = 0, fSpareOlst4 = 0;
  std::array<u16, 64> rgxch{};  // Word 97 fills the first 32
};
void InitOlst(OLST& olst);
void ReadOlst(int version, OLST& olst, ByteView& source);

// A section descriptor: where the section's exceptions lie.
struct SED {
  u16 fn = 0;
  u32 fcSepx = 0;
  u16 fnMpr = 0;
  u32 fcMpr = 0;
};
void ReadSed(SED& sed, ByteView& source);

struct CHP {
  bool fBold = false, fItalic = false, fRMarkDel = false, fOutline = false, fFldVanish = false, fSmallCaps = false,
       fCaps = false, fVanish = false, fRMark = false, fSpec = false, fStrike = false, fObj = false,
       fShadow = false, fLowerCase = false, fData = false, fOle2 = false, fEmboss = false, fImprint = false,
       fDStrike = false, fUsePgsuSettings = true;
  u16 ftc = 0, ftcAscii = 0, ftcFE = 0, ftcOther = 0;
  u16 hps = 20;
  i32 dxaSpace = 0;
  u8 iss = 0, kul = 0;
  bool fSpecSymbol = false;
  u8 ico = 0;
  bool fSysVanish = false;
  i16 hpsPos = 0;
  u16 lid = 0, lidDefault = 0x400, lidFE = 0x400;
  u8 idct = 0, idctHint = 0;
  u8 wCharScale = 100;
  i32 fcPic = -1;  // also the position of an object
  u16 ibstRMark = 0, ibstRMarkDel = 0;
  DTTM dttmRMark, dttmRMarkDel;
  u16 istd = 10;
  u16 ftcSym = 0, xchSym = 0;
  u16 idslRMReason = 0, idslRMReasonDel = 0;
  u8 ysr = 0, chYsr = 0;
  u16 cpg = 0, hpsKern = 0;
  u8 icoHighlight = 0;
  bool fHighlight = false;
  u8 kcd = 0;
  bool fNavHighlight = false, fChsDiff = false, fMacChs = false, fFtcAsciSym = false;
  u16 fPropRMark = 0, ibstPropRMark = 0;
  DTTM dttmPropRMark;
  u8 sfxtText = 0;
  u8 fDispFldRMark = 0;
  u16 ibstDispFldRMark = 0;
  DTTM dttmDispFldRMark;
  std::array<u16, 16> xstDispFldRMark{};
  SHD shd;
  BRC brc;
  bool fBiDi = false, fBoldBi = false, fItalicBi = false;
  u16 ftcBi = 0, hpsBi = 0;
  u8 icoBi = 0;
  u16 lidBi = 0;
};
void InitChp(CHP& chp);
void CopyChp(CHP& to, const CHP& from);

constexpr int MaxTableCells = 64;

struct TAP {
  i16 jc = 0;
  i32 dxaGapHalf = 0, dyaRowHeight = 0;
  u8 fCantSplit = 0, fTableHeader = 0;
  u16 itl = 0, tlpFlags = 0;
  u32 lwHTMLProps = 0;
  bool fCaFull = false, fFirstRow = false, fLastRow = false, fOutline = false;
  i16 itcMac = 0;
  i32 dxaAdjust = 0, dxaScale = 0, dxsInch = 0;
  std::array<i16, MaxTableCells + 1> rgdxaCenter{};
  std::array<i16, MaxTableCells + 1> rgdxaCenterPrint{};
  std::array<TC, MaxTableCells> rgtc{};
  std::array<SHD, MaxTableCells> rgshd{};
  std::array<BRC, 6> rgbrcTable{};  // top, left, bottom, right, inside horizontal, inside vertical
};
// The default table row: every field 0, every sub-record cleared.
void InitTap(TAP& tap);
void CopyTap(TAP& to, const TAP& from);

constexpr int MaxTabStops = 64;
constexpr int StyleNameSize = 100;

struct PAP {
  u16 istd = 0;
  u8 jc = 0, fKeep = 0, fKeepFollow = 0, fPageBreakBefore = 0;
  bool fBrLnAbove = false, fBrLnBelow = false;
  u8 pcVert = 0, pcHorz = 0;
  u8 brcp = 0, brcl = 0;
  u8 ilvl = 0, fNoLnn = 0;
  i16 ilfo = 0;
  u8 nLvlAnm = 0, fSideBySide = 0, fNoAutoHyph = 0;
  u8 fWidowControl = 1;
  i32 dxaRight = 0, dxaLeft = 0, dxaLeft1 = 0;
  LSPD lspd{240, 1};
  u32 dyaBefore = 0, dyaAfter = 0;
  PHE phe;
  u8 fCrLf = 0, fUsePgsuSettings = 0, fAdjustRight = 0;
  u8 fKinsoku = 0, fWordWrap = 0, fOverflowPunct = 0, fTopLinePunct = 0, fAutoSpaceDE = 0, fAutoSpaceDN = 0;
  u16 wAlignFont = 0;
  bool fVertical = false, fBackward = false, fRotateFont = false;
  u8 fInTable = 0, fTtp = 0, wr = 0, fLocked = 0;
  TAP ptap;
  i32 dxaAbs = 0, dyaAbs = 0, dxaWidth = 0;
  BRC brcTop, brcLeft, brcBottom, brcRight, brcBetween, brcBar;
  i32 dxaFromText = 0, dyaFromText = 0;
  SHD shd;
  DCS dcs;
  u8 lvl = 9;
  u8 fNumRMIns = 0;
  ANLD anld;
  u16 fPropRMark = 0, ibstPropRMark = 0;
  DTTM dttmPropRMark;
  NUMRM numrm;
  i16 itbdMac = 0;
  std::array<i16, MaxTabStops> rgdxaTab{};
  std::array<TBD, MaxTabStops> rgtbd{};
  // Not Word's: the name of the paragraph's style, cut to 99 characters.
  std::array<char, StyleNameSize> styleName{};
  bool fBiDi = false;
};
void InitPap(PAP& pap);
void CopyPap(PAP& to, const PAP& from);

constexpr int MaxColumns = 89;

struct SEP {
  u8 bkc = 2;
  u8 fTitlePage = 0, fAutoPgn = 0, nfcPgn = 0, fUnlocked = 0, cnsPgn = 0, fPgnRestart = 0;
  u8 fEndNote = 1;
  u8 lnc = 0, grpfIhdt = 0;
  u16 nLnnMod = 0;
  i32 dxaLnn = 0;
  i16 dxaPgn = 720, dyaPgn = 720;
  u8 fLBetween = 0, vjc = 0;
  u16 dmBinFirst = 0, dmBinOther = 0, dmPaperReq = 0;
  BRC brcTop, brcLeft, brcBottom, brcRight;
  u16 fPropRMark = 0, ibstPropRMark = 0;
  DTTM dttmPropRMark;
  i32 dxtCharSpace = 0, dyaLinePitch = 0;
  u16 clm = 0;
  u8 dmOrientPage = 0, iHeadingPgn = 0;
  u16 pgnStart = 1;
  i16 lnnMin = 0;
  u16 wTextFlow = 0, pgbProp = 0;
  u32 xaPage = 12240, yaPage = 15840, xaPageNUp = 12240, yaPageNUp = 15840;
  u32 dxaLeft = 1800, dxaRight = 1800;
  i32 dyaTop = 1440, dyaBottom = 1440;
  u32 dzaGutter = 0;
  u32 dyaHdrTop = 720, dyaHdrBottom = 720;
  i16 ccolM1 = 0;
  u8 fEvenlySpaced = 1;
  i32 dxaColumns = 720;
  std::array<i32, MaxColumns> rgdxaColumnWidthSpacing{};
  i32 dxaColumnWidth = 0;
  u8 dmOrientFirst = 0, fLayout = 0;
  OLST olstAnm;
};
void InitSep(SEP& sep);

// Character exceptions of a run.
struct CHPX {
  u16 istd = 0;
  u8 cb = 0;
  std::vector<u8> grpprl;
};
void InitChpx(CHPX& chpx);
void CopyChpx(CHPX& to, const CHPX& from);
void FreeChpx(CHPX& chpx);
// From a formatted disk page at the counter: a count byte (the counter moves past it), then that
// many bytes of the page as the grpprl (the counter stays); bytes beyond the page are not taken.
void ReadChpx(CHPX& chpx, std::span<const u8> page, u16& pos);

// Paragraph exceptions: the style and a grpprl.
struct PAPX {
  u16 cb = 0;  // istd and grpprl
  u16 istd = 0;
  std::vector<u8> grpprl;
};
void InitPapx(PAPX& papx);
void FreePapx(PAPX& papx);
// A count byte (in Word 97, 0 means the count is in the next byte), cb = 2 x count, the istd, then
// cb - 2 bytes of the page as the grpprl (the counter stays before them).
void ReadPapx(int version, PAPX& papx, std::span<const u8> page, u16& pos);

struct SEPX {
  u16 cb = 0;
  std::vector<u8> grpprl;
};
void ReadSepx(SEPX& sepx, ByteView& source);
void FreeSepx(SEPX& sepx);

// The section table of the table stream: count + 1 positions and count descriptors, from lcb bytes
// at fc; no table for an lcb below 4 or beyond the stream. Gives 0 (the stream's bytes bound it).
struct SedTable {
  std::vector<SED> seds;
  std::vector<u32> fcs;
  u32 Count() const { return static_cast<u32>(seds.size()); }
};
int ReadSedPlcf(SedTable& table, u32 fc, u32 lcb, const ByteView& stream);

// An ordered tree of data it does not own, kept by the caller's two predicates; the first of equal
// items inserted stays.
class BinaryTree {
 public:
  struct Node {
    Node* left = nullptr;
    Node* right = nullptr;
    Node* parent = nullptr;
    void* data = nullptr;
  };
  using Predicate = bool (*)(const void* key, const void* nodeData);

  BinaryTree(Predicate lessThan, Predicate equal) : lessThan_(lessThan), equal_(equal) {}
  ~BinaryTree();
  BinaryTree(const BinaryTree&) = delete;
  BinaryTree& operator=(const BinaryTree&) = delete;

  // The new node, or null when an equal item is there. Out of memory ends the program (516).
  Node* InsertNode(void* data);
  void DeleteTreeNode(Node* node);
  Node* FindTreeNode(const void* key) const;
  // Null gives the first node in order; a node its successor; null after the last.
  Node* NextTreeNode(Node* node) const;
  int Count() const { return count_; }

 private:
  Node* root_ = nullptr;
  Predicate lessThan_;
  Predicate equal_;
  int count_ = 0;
};
