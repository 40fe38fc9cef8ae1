#pragma once
// The formatting lookups that the Word reader makes as its walk reaches the end of a section, a
// paragraph or a run: the bounds of the section, paragraph and character run around a position,
// the section's properties, and a piece's property modifier applied to the section and paragraph
// records. Positions are FCs (bytes of the main stream) unless a CP is named.
//
// A lookup that fails says why on standard error and gives 1 (or -1); the reader then keeps its
// previous bounds. Pages come through the one-page caches, so a page is read once while the lookups
// stay on it.
#include <span>

#include "readers/office/WordProperties.h"
#include "readers/office/WordStructures.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

struct STSH;

// The interval of a table of positions that holds fc (the last one when none does): 0, or 1 for a
// table of fewer than two positions.
int FindPlcfBounds(u32& begin, u32& end, u32 fc, std::span<const u32> positions);

// The section around cp and its properties, in sep: the last section that starts at or before cp
// (the first for a cp before it); without a section table one section over all the pieces. The
// piece holding the section's start goes to sectionPiece. Gives what the SEPX walk gave.
int WordSectionBounds(int version, SEP& sep, u64& begin, u64& end, u32 cp, const SedTable& sections,
                      int& sectionPiece, const CLX& clx, const ByteView& main, const STSH* stsh);

// The paragraph around fc from the paragraph pages: 0, or 1 when no page holds it. A page that does
// not cover fc is followed by the next, at most as many as the bin table has.
int WordParaBounds(int version, FkpCache& cache, u32& begin, u32& end, u32 fc, const BinTable& bins,
                   const ByteView& main);
// The character run around cp, likewise from the character pages.
int WordCharBounds(FkpCache& cache, u32& begin, u32& end, u32 cp, const CLX& clx, const BinTable& bins,
                   const ByteView& main);

// The paragraph around fc in piece p of a document whose paragraphs may span pieces: its start may
// lie in an earlier piece, its end in a later one. Gives the piece where it ends, -1 when fc has no
// page.
int WordParaBoundsPieces(int version, FkpCache& cache, u32& begin, u32& end, u32 fc, const CLX& clx,
                         const BinTable& bins, u32 piece, const ByteView& main);
int ParaStartAcrossPieces(int version, FkpCache& cache, u32& begin, u32 fc, const CLX& clx, const BinTable& bins,
                          u32 piece, const ByteView& main);
int ParaEndAcrossPieces(int version, FkpCache& cache, u32& end, u32 fc, const CLX& clx, const BinTable& bins,
                        u32 piece, const ByteView& main);

// The property modifier of piece i applied to the section (1 when a section sprm was applied) or
// to the paragraph (1 when a paragraph sprm was).
int ApplyPieceSepPrm(int version, SEP& sep, u32 piece, const STSH* stsh, const CLX& clx);
int ApplyPiecePapPrm(int version, PAP& pap, u32 piece, const STSH* stsh, const CLX& clx, const ByteView* data);
