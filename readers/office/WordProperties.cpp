/*
 * Turns the packed bytes of Word property structures into plain records and, apart from that,
 * keeps a binary search tree of the caller's items. Small readers pull integers either from a
 * ByteView, whose cursor moves, or from a page span with a 16-bit counter passed by reference; the
 * record readers are built from those and from one another. The sequence of reads is the stored
 * layout, so swapping two statements, or dropping the read of a reserved field, shifts whatever
 * follows. Bit fields are split by mask and shift, and property exceptions are kept as raw bytes.
 */
#include "readers/office/WordProperties.h"

#include <algorithm>
#include <new>

#include "core/ExitProgram.h"

u8 PeekU8(std::span<const u8> block, u16 pos) { return pos < block.size() ? block[pos] : 0; }

// The counter moves even when the byte lies outside the block, so a truncated record keeps its
// field offsets. Being 16 bits wide, it wraps from 0xFFFF to 0.
u8 FetchU8(std::span<const u8> block, u16& pos) {
  const u8 value = PeekU8(block, pos);
  ++pos;
  return value;
}

u16 FetchU16(std::span<const u8> block, u16& pos) {
  if (block.data() == nullptr) {
    pos = 0xFFFF;
    return 0;
  }
  // Fetched in a statement of its own because the operands of | have no fixed evaluation order,
  // and both calls move pos. Bytes 34 12 give 0x1234.
  const u16 low = FetchU8(block, pos);
  return static_cast<u16>(low | FetchU8(block, pos) << 8);
}

u32 FetchU32(std::span<const u8> block, u16& pos) {
  const u32 low = FetchU16(block, pos);
  return low | static_cast<u32>(FetchU16(block, pos)) << 16;
}

u8 ReadU8(ByteView& source) { return source.U8(); }
u16 ReadU16(ByteView& source) { return source.LE16(); }
u32 ReadU32(ByteView& source) { return source.LE32(); }

void InitPrm(PRM& prm) { prm = PRM(); }

// Bit 0 selects the form, and clearing first leaves the fields of the other form at 0. For
// example, 0x0135 is complex with igrpprl 0x9A, while 0x010A is simple with isprm 5 and val 1.
void ReadPrm(PRM& prm, ByteView& source) {
  const u16 value = ReadU16(source);
  prm = PRM();
  prm.fComplex = (value & 1) != 0;
  if (prm.fComplex) {
    prm.igrpprl = static_cast<u16>(value >> 1);
  } else {
    prm.isprm = static_cast<u8>((value >> 1) & 0x7F);
    prm.val = static_cast<u8>(value >> 8);
  }
}

void ReadLspd(LSPD& lspd, ByteView& source) {
  lspd.dyaLine = static_cast<i16>(ReadU16(source));
  lspd.fMultLinespace = ReadU16(source) & 0x1FF;
}

void InitBrc(BRC& brc) { brc = BRC(); }
void CopyBrc(BRC& to, const BRC& from) { to = from; }

void ReadBrc(BRC& brc, ByteView& source) {
  brc.dptLineWidth = ReadU8(source);
  brc.brcType = ReadU8(source);
  brc.ico = ReadU8(source);
  const u8 last = ReadU8(source);
  brc.dptSpace = last & 0x1F;
  brc.fShadow = (last & 0x20) != 0;
  brc.fFrame = (last & 0x40) != 0;
}

// This form has no bit for fFrame, so the record is cleared before it is filled. For example,
// 0x084A gives width 2, type 1, ico 1 and space 1.
void ReadBrcWord6(BRC& brc, ByteView& source) {
  const u16 bits = ReadU16(source);
  brc = BRC();
  brc.dptLineWidth = bits & 0x7;
  brc.brcType = (bits >> 3) & 0x3;
  brc.fShadow = (bits & 0x20) != 0;
  brc.ico = (bits >> 6) & 0x1F;
  brc.dptSpace = (bits >> 11) & 0x1F;
}

int ReadBrcByVersion(int version, BRC& brc, ByteView& source) {
  if (version == Word97) {
    ReadBrc(brc, source);
    return 4;
  }
  ReadBrcWord6(brc, source);
  return 2;
}

int ReadBrc10(BRC10& brc10, ByteView& source) {
  brc10.bits = ReadU16(source);
  return 2;
}

// Width, ico and fFrame have no direct counterpart here and keep their defaults. The low nine bits
// are matched as a whole: 0x0440 has the pattern 0x40, hence type 1, and 2 in the spacing bits. A
// pattern not listed becomes type 0.
BRC Brc10ToBrc(const BRC10& brc10) {
  BRC brc;
  brc.dptSpace = (brc10.bits >> 9) & 0x1F;
  brc.fShadow = (brc10.bits & 0x4000) != 0;
  // The widths of both lines and the space between them together name the kind of border.
  switch (brc10.bits & 0x1FF) {
    case 0x40: brc.brcType = 1; break;
    case 0x49:
    case 0x100: brc.brcType = 3; break;
    case 0x80: brc.brcType = 2; break;
    case 0x180: brc.brcType = 6; break;
    case 0x1C0: brc.brcType = 5; break;
    default: brc.brcType = 0;
  }
  return brc;
}

void InitShd(SHD& shd) { shd = SHD(); }
void CopyShd(SHD& to, const SHD& from) { to = from; }

void ReadShd(SHD& shd, ByteView& source) {
  const u16 bits = ReadU16(source);
  shd.icoFore = bits & 0x1F;
  shd.icoBack = (bits >> 5) & 0x1F;
  shd.ipat = (bits >> 10) & 0x3F;
}

void InitDcs(DCS& dcs) { dcs = DCS(); }

void ReadDcs(DCS& dcs, ByteView& source) {
  const u8 first = ReadU8(source);
  dcs.fdct = first & 0x7;
  dcs.count = first >> 3;
  dcs.reserved = ReadU8(source);
}

void InitTbd(TBD& tbd) { tbd = TBD(); }
void CopyTbd(TBD& to, const TBD& from) { to = from; }

void ReadTbd(TBD& tbd, ByteView& source) {
  const u8 bits = ReadU8(source);
  tbd.jc = bits & 0x7;
  tbd.tlc = (bits >> 3) & 0x7;
}

void InitDttm(DTTM& dttm) { dttm = DTTM(); }
void CopyDttm(DTTM& to, const DTTM& from) { to = from; }

// Splits two 16-bit words without checking that they form a real date. A low word of 0x7B1E is
// minute 30, hour 12, day 15; a high word of 0x0633 is month 3 and yr 99, stored as it stands with
// no century added.
void SetDttm(DTTM& dttm, u16 low, u16 high) {
  dttm.mint = low & 0x3F;
  dttm.hr = (low >> 6) & 0x1F;
  dttm.dom = (low >> 11) & 0x1F;
  dttm.mon = high & 0xF;
  dttm.yr = (high >> 4) & 0x1FF;
  dttm.wdy = (high >> 13) & 0x7;
}

void ReadDttm(DTTM& dttm, ByteView& source) {
  // Held in a variable so that the low word is surely read before the high one; two reads as
  // arguments of one call could happen in either order.
  const u16 low = ReadU16(source);
  SetDttm(dttm, low, ReadU16(source));
}

void InitPhe(PHE& phe) { phe = PHE(); }

// Both layouts take 12 bytes and differ in the first four. The fields of the layout not chosen
// keep their old values, so a record that is reused should be cleared first.
void ReadPhe(PHE& phe, bool tableLayout, std::span<const u8> page, u16& pos) {
  if (tableLayout) {
    const u32 first = FetchU32(page, pos);
    phe.fSpare = (first & 1) != 0;
    phe.fUnk = (first & 2) != 0;
    phe.dcpTtpNext = first >> 2;
  } else {
    phe.flags = FetchU8(page, pos);
    phe.clMac = FetchU8(page, pos);
    phe.reserved = FetchU16(page, pos);
  }
  phe.dxaCol = static_cast<i32>(FetchU32(page, pos));
  phe.dylLine = FetchU32(page, pos);
}

// Six bytes, with the last two fields half as wide as in Word 97. The cast through i16 keeps the
// sign of dxaCol: 0xFFFF becomes -1, not 65535. The reserved field is left as it was.
void ReadPheWord6(PHE& phe, std::span<const u8> page, u16& pos) {
  phe.flags = FetchU8(page, pos);
  phe.clMac = FetchU8(page, pos);
  phe.dxaCol = static_cast<i16>(FetchU16(page, pos));
  phe.dylLine = FetchU16(page, pos);
}

// Copies just the fields that ReadPhe fills for the same layout; those of the other layout keep
// their values in the target.
void CopyPhe(PHE& to, const PHE& from, bool tableLayout) {
  if (tableLayout) {
    to.fSpare = from.fSpare;
    to.fUnk = from.fUnk;
    to.dcpTtpNext = from.dcpTtpNext;
  } else {
    to.flags = from.flags;
    to.clMac = from.clMac;
    to.reserved = from.reserved;
  }
  to.dxaCol = from.dxaCol;
  to.dylLine = from.dylLine;
}

void InitTc(TC& tc) { tc = TC(); }
void CopyTc(TC& to, const TC& from) { to = from; }

int ReadTc(int version, TC& tc, ByteView& source) {
  if (version == Word97) {
    tc.flags = ReadU16(source);
    tc.reserved = ReadU16(source);
    for (BRC* brc : {&tc.brcTop, &tc.brcLeft, &tc.brcBottom, &tc.brcRight}) ReadBrc(*brc, source);
    return 20;
  }
  // The older form stores no reserved word, so clearing sets it to 0. The Word 97 branch needs no
  // clearing because it assigns each field.
  tc = TC();
  tc.flags = ReadU16(source);
  for (BRC* brc : {&tc.brcTop, &tc.brcLeft, &tc.brcBottom, &tc.brcRight}) {
    BRC10 old;
    ReadBrc10(old, source);
    *brc = Brc10ToBrc(old);
  }
  return 10;
}

void InitAnlv(ANLV& anlv) { anlv = ANLV(); }

void ReadAnlv(ANLV& anlv, ByteView& source) {
  anlv.nfc = ReadU8(source);
  anlv.cxchTextBefore = ReadU8(source);
  anlv.cxchTextAfter = ReadU8(source);
  anlv.flags1 = ReadU8(source);
  anlv.flags2 = ReadU8(source);
  anlv.kulIco = ReadU8(source) & ~0x08;
  anlv.ftc = ReadU16(source);
  anlv.hps = ReadU16(source);
  anlv.iStartAt = ReadU16(source);
  anlv.dxaIndent = ReadU16(source);
  anlv.dxaSpace = ReadU16(source);
}

void InitAnld(ANLD& anld) { anld = ANLD(); }

void ReadAnld(int version, ANLD& anld, ByteView& source) {
  ReadAnlv(anld.anlv, source);
  anld.fNumber1 = ReadU8(source);
  anld.fNumberAcross = ReadU8(source);
  anld.fRestartHdn = ReadU8(source);
  anld.fSpareX = ReadU8(source);
  for (u16& c : anld.rgxch) c = version == Word97 ? ReadU16(source) : ReadU8(source);
}

void InitNumrm(NUMRM& numrm) { numrm = NUMRM(); }

// Takes 128 bytes and has no version argument, since its characters are read as 16-bit values.
void ReadNumrm(NUMRM& numrm, ByteView& source) {
  numrm.fNumRM = ReadU8(source);
  numrm.spare1 = ReadU8(source);
  numrm.ibstNumRM = ReadU16(source);
  ReadDttm(numrm.dttmNumRM, source);
  for (u8& b : numrm.rgbxchNums) b = ReadU8(source);
  for (u8& b : numrm.rgnfc) b = ReadU8(source);
  numrm.spare2 = ReadU16(source);
  for (u32& n : numrm.pnbr) n = ReadU32(source);
  for (u16& c : numrm.xst) c = ReadU16(source);
}

void InitOlst(OLST& olst) { olst = OLST(); }

// Both forms take 212 bytes: nine ANLVs of 16, four flag bytes, then 64 bytes of text, read as 32
// wide or 64 narrow characters. With Word 97 the upper half of rgxch is not written.
void ReadOlst(int version, OLST& olst, ByteView& source) {
  for (ANLV& anlv : olst.rganlv) ReadAnlv(anlv, source);
  olst.fRestartHdr = ReadU8(source);
  olst.fSpareOlst2 = ReadU8(source);
  olst.fSpareOlst3 = ReadU8(source);
  olst.fSpareOlst4 = ReadU8(source);
  if (version == Word97) {
    for (std::size_t i = 0; i < 32; ++i) olst.rgxch[i] = ReadU16(source);
  } else {
    for (u16& c : olst.rgxch) c = ReadU8(source);
  }
}

void ReadSed(SED& sed, ByteView& source) {
  sed.fn = ReadU16(source);
  sed.fcSepx = ReadU32(source);
  sed.fnMpr = ReadU16(source);
  sed.fcMpr = ReadU32(source);
}

void InitChp(CHP& chp) { chp = CHP(); }
void CopyChp(CHP& to, const CHP& from) { to = from; }
void InitTap(TAP& tap) { tap = TAP(); }
void CopyTap(TAP& to, const TAP& from) { to = from; }
void InitPap(PAP& pap) { pap = PAP(); }
void CopyPap(PAP& to, const PAP& from) { to = from; }
void InitSep(SEP& sep) { sep = SEP(); }

void InitChpx(CHPX& chpx) { chpx = CHPX(); }
void CopyChpx(CHPX& to, const CHPX& from) { to = from; }
// Assigning a fresh record also drops the grpprl, so the result can be used again like a new one.
void FreeChpx(CHPX& chpx) { chpx = CHPX(); }

namespace {

// The count bytes at pos, or as many of them as the page holds.
std::vector<u8> PageBytes(std::span<const u8> page, u16 pos, std::size_t count) {
  // Must come before the subtraction below, which is unsigned and would wrap for a pos past the
  // end. With a page of 512 bytes, pos 510 and count 5, two bytes are returned.
  if (pos >= page.size()) return {};
  const std::size_t available = std::min(count, page.size() - pos);
  return std::vector<u8>(page.begin() + pos, page.begin() + static_cast<std::ptrdiff_t>(pos + available));
}

}  // namespace

// A run stores no style, hence istd 0. cb keeps the stated count even when the page ends early, so
// loops over the bytes must go by the size of grpprl.
void ReadChpx(CHPX& chpx, std::span<const u8> page, u16& pos) {
  chpx.istd = 0;
  chpx.cb = FetchU8(page, pos);
  chpx.grpprl = PageBytes(page, pos, chpx.cb);
}

void InitPapx(PAPX& papx) { papx = PAPX(); }
void FreePapx(PAPX& papx) { papx = PAPX(); }

void ReadPapx(int version, PAPX& papx, std::span<const u8> page, u16& pos) {
  u16 count = FetchU8(page, pos);
  if (count == 0 && version == Word97) count = FetchU8(page, pos);
  papx.cb = static_cast<u16>(2 * count);
  papx.istd = FetchU16(page, pos);
  // A count of 5 gives cb 10: two bytes of istd and eight of grpprl. A cb of 0 or 2 leaves no room
  // for a grpprl, and for 0 the unsigned subtraction would wrap to a huge length.
  papx.grpprl = papx.cb >= 3 ? PageBytes(page, pos, papx.cb - 2U) : std::vector<u8>();
}

void ReadSepx(SEPX& sepx, ByteView& source) {
  sepx.cb = ReadU16(source);
  // Limited to what remains, so a section cut off by the end of the stream yields the bytes that
  // are there. cb still holds the stated length.
  const ByteView bytes = source.Rest().Sub(0, std::min<u64>(sepx.cb, source.Remaining()));
  sepx.grpprl.assign(bytes.Bytes().begin(), bytes.Bytes().end());
  source.Skip(sepx.cb);
}

void FreeSepx(SEPX& sepx) { sepx = SEPX(); }

int ReadSedPlcf(SedTable& table, u32 fc, u32 lcb, const ByteView& stream) {
  // Cleared first, so the early return leaves an empty table instead of an earlier one's sections.
  table = SedTable();
  // A table shorter than its last position, or reaching past its stream, holds no sections.
  ByteView plcf = stream.Sub(fc, lcb);
  if (lcb < 4 || plcf.Failed()) return 0;
  // Each section costs 16 bytes, a 4-byte position and a 12-byte SED, plus one closing position.
  // An lcb of 36 gives 2 sections: three positions in the first 12 bytes, then two descriptors in
  // 24. Leftover bytes are ignored.
  const u32 count = (lcb - 4) / 16;
  table.fcs.resize(count + 1);
  table.seds.resize(count);
  for (u32& position : table.fcs) position = plcf.LE32();
  for (SED& sed : table.seds) ReadSed(sed, plcf);
  return 0;
}

BinaryTree::~BinaryTree() {
  // Frees the nodes without recursion: each is taken once its subtrees are gone.
  Node* node = root_;
  while (node != nullptr) {
    if (node->left != nullptr) {
      node = node->left;
    } else if (node->right != nullptr) {
      node = node->right;
    } else {
      Node* parent = node->parent;
      // Clearing the parent's link is what lets the walk finish: on returning to the parent, the
      // loop would otherwise step down into the deleted node again.
      if (parent != nullptr) (parent->left == node ? parent->left : parent->right) = nullptr;
      delete node;
      node = parent;
    }
  }
}

// The tree is not rebalanced, so items inserted in sorted order form a chain and searches become
// linear. The two predicates must agree with each other, and the ordering parts of an item must
// not change while it is in the tree.
BinaryTree::Node* BinaryTree::InsertNode(void* data) {
  Node* parent = nullptr;
  for (Node* at = root_; at != nullptr; at = lessThan_(data, at->data) ? at->left : at->right) {
    if (equal_(data, at->data)) return nullptr;
    parent = at;
  }
  Node* node = new (std::nothrow) Node;
  if (node == nullptr) ExitProgram(ExitMemoryExhausted);
  ++count_;
  node->data = data;
  node->parent = parent;
  if (parent == nullptr) {
    // The descent remembers the parent but not the side it left by, so the comparison is repeated
    // here.
    root_ = node;
  } else if (lessThan_(data, parent->data)) {
    parent->left = node;
  } else {
    parent->right = node;
  }
  return node;
}

// The node must belong to this tree. Nodes are relinked and data is not moved between them, so
// pointers to the other nodes stay valid. A caller deleting during a walk has to ask for the
// successor beforehand.
void BinaryTree::DeleteTreeNode(Node* node) {
  if (node == nullptr) return;
  --count_;
  // A node with two children gives its place to its successor, which has no left child.
  Node* spliced = node;
  if (node->left != nullptr && node->right != nullptr) {
    spliced = node->right;
    while (spliced->left != nullptr) spliced = spliced->left;
  }
  Node* child = spliced->left != nullptr ? spliced->left : spliced->right;
  if (child != nullptr) child->parent = spliced->parent;
  // A reference to whichever pointer leads to the spliced node, the root included, so that one
  // assignment detaches it.
  Node*& link = spliced->parent == nullptr ? root_
                : spliced->parent->left == spliced ? spliced->parent->left
                                                   : spliced->parent->right;
  link = child;
  // The successor is already detached here, which matters when it is the node's own right child.
  // Deleting 5 with children 3 and 8, where 8 has a right child 9, has just made 9 the right child
  // of 5; 8 then takes over 3 and 9 and does not point to itself.
  if (spliced != node) {
    spliced->left = node->left;
    spliced->right = node->right;
    spliced->parent = node->parent;
    if (spliced->left != nullptr) spliced->left->parent = spliced;
    if (spliced->right != nullptr) spliced->right->parent = spliced;
    Node*& place = node->parent == nullptr ? root_ : node->parent->left == node ? node->parent->left : node->parent->right;
    place = spliced;
  }
  delete node;
}

// The key goes first to the predicates and a node's data second, as in InsertNode, where the new
// item itself serves as the key.
BinaryTree::Node* BinaryTree::FindTreeNode(const void* key) const {
  for (Node* at = root_; at != nullptr; at = lessThan_(key, at->data) ? at->left : at->right)
    if (equal_(key, at->data)) return at;
  return nullptr;
}

BinaryTree::Node* BinaryTree::NextTreeNode(Node* node) const {
  if (node == nullptr || node->right != nullptr) {
    // The successor is the leftmost node of the right subtree; for null the same descent starts at
    // the root and gives null if the tree is empty.
    Node* at = node == nullptr ? root_ : node->right;
    while (at != nullptr && at->left != nullptr) at = at->left;
    return at;
  }
  while (node->parent != nullptr && node->parent->right == node) node = node->parent;
  // The climb has left each subtree in which the node was on the right, so this parent is the
  // first larger item, or null if the node was the last.
  return node->parent;
}
