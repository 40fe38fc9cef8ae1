// The formatting lookups of a Word 97 document walked the way the Word reader walks its text, with
// no output: from CP 0 to the end of the main text, at each position the section, the paragraph and
// the character run around it with the paragraph's and the run's properties, then on to the nearest
// of their ends. The tool of bench/word-lookups.sh.
//   word_lookups FILE.doc
// Prints what it walked: sections, paragraphs and runs looked up, and the pages of each kind read
// beside the pages the bin tables name (a page is read once while the lookups stay on it).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "readers/office/OleArchive.h"
#include "readers/office/WordFormatting.h"
#include "readers/office/WordStructures.h"
#include "readers/office/WordStyleSheet.h"
#include "utils/MappedInput.h"

namespace {

// The stream of that name among the root's entries, copied into an unnamed temporary file and
// mapped; empty when there is none.
bool MapStream(OleArchive& archive, const char* name, MappedInput& out) {
  OleDirectory root = OleOpenRootDir(archive, nullptr);
  for (OleDirCursor* c = OleFirstEntry(&root); c != nullptr; c = OleNextEntry(&root)) {
    if (!OleIsStream(c) || std::strcmp(OleEntryRecord(*c).name, name) != 0) continue;
    FILE* copy = std::tmpfile();
    if (copy == nullptr) return false;
    const bool copied = OleCopyStream(archive, OleEntryRecord(*c), copy) == 0 && std::fflush(copy) == 0 &&
                        out.Take(copy);
    std::fclose(copy);  // the mapping keeps the bytes of the removed file
    return copied;
  }
  return false;
}

struct Counts {
  u64 steps = 0, sections = 0, paragraphs = 0, runs = 0, failed = 0;
  u64 bold = 0;  // so that the attributes are used
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: word_lookups FILE.doc\n", stderr);
    return 2;
  }
  OleArchive archive;
  if (OleOpenArchive(argv[1], archive) != OleOpened) {
    std::fprintf(stderr, "%s: no compound file\n", argv[1]);
    return 1;
  }
  MappedInput mainInput, tableInput, dataInput;
  if (!MapStream(archive, "WordDocument", mainInput)) {
    std::fprintf(stderr, "%s: no WordDocument stream\n", argv[1]);
    return 1;
  }
  const ByteView main = mainInput.View();
  FIB fib;
  ReadFibWord97(fib, main);
  if (fib.nFib < 193 || fib.fEncrypted) {
    std::fprintf(stderr, "%s: no Word 97 document, or a protected one\n", argv[1]);
    return 1;
  }
  MapStream(archive, fib.fWhichTblStm ? "1Table" : "0Table", tableInput);
  const bool hasData = MapStream(archive, "Data", dataInput);
  const ByteView table = tableInput.View();
  const ByteView data = dataInput.View();
  // The walk reads the streams' copies; the archive's own pages are done with.
  archive.file.ForgetAll();

  const int version = Word97;
  CLX clx;
  ReadClx(version, clx, fib.Pair(PairClx).fc, fib.Pair(PairClx).lcb, fib.fExtChar, table);
  if (clx.PieceCount() == 0) MakeSinglePieceClx(clx, fib);
  BinTable paragraphs, characters;
  ReadBtePlcfWord97(paragraphs, fib.Pair(PairPlcfBtePapx).fc, fib.Pair(PairPlcfBtePapx).lcb, table);
  ReadBtePlcfWord97(characters, fib.Pair(PairPlcfBteChpx).fc, fib.Pair(PairPlcfBteChpx).lcb, table);
  SedTable sections;
  ReadSedPlcf(sections, fib.Pair(PairPlcfSed).fc, fib.Pair(PairPlcfSed).lcb, table);
  STSH stsh;
  ReadStyleSheet(stsh, fib.Pair(PairStshf).fc, fib.Pair(PairStshf).lcb, table);

  // The tables are read: the walk needs the main stream only, and gives back the pages behind it.
  tableInput.ForgetAll();
  FkpCache papCache, chpCache;
  papCache.source = &mainInput;
  chpCache.source = &mainInput;
  Counts counts;
  const u32 lastCp = std::min(fib.ccpText, clx.positions.empty() ? 0U : clx.positions.back());
  for (u32 cp = 0; cp < lastCp;) {
    ++counts.steps;
    const int piece = PieceOfCp(cp, clx);
    if (piece < 0) break;
    u64 pieceBegin = 0, pieceEnd = 0;
    const u64 characterSize = PieceFcBounds(pieceBegin, pieceEnd, clx, static_cast<u32>(piece)) == 1 ? 1 : 2;
    const u64 fc = CpToFc(cp, clx);
    u64 next = pieceEnd;

    SEP sep;
    u64 sectionBegin = 0, sectionEnd = 0;
    int sectionPiece = -1;
    WordSectionBounds(version, sep, sectionBegin, sectionEnd, cp, sections, sectionPiece, clx, main, &stsh);
    ApplyPieceSepPrm(version, sep, static_cast<u32>(piece), &stsh, clx);
    if (sectionEnd > fc) next = std::min(next, sectionEnd);
    ++counts.sections;

    u32 begin = 0, end = 0;
    PAP pap;
    // A complex (fast-saved) document's paragraphs are looked up by position; the others may span
    // pieces.
    const bool found = fib.fComplex ? WordParaBounds(version, papCache, begin, end, static_cast<u32>(fc), paragraphs,
                                                     main) == 0
                                    : WordParaBoundsPieces(version, papCache, begin, end, static_cast<u32>(fc), clx,
                                                           paragraphs, static_cast<u32>(piece), main) >= 0;
    if (found) {
      PapAtFc(version, pap, begin, papCache.fkp, &stsh, hasData ? &data : nullptr);
      ApplyPiecePapPrm(version, pap, static_cast<u32>(piece), &stsh, clx, hasData ? &data : nullptr);
      if (end > fc) next = std::min<u64>(next, end);
      ++counts.paragraphs;
    } else {
      ++counts.failed;
    }

    CHP chp;
    chp.istd = pap.istd;
    if (WordCharBounds(chpCache, begin, end, cp, clx, characters, main) == 0) {
      ChpAtFc(version, chp, begin, chpCache.fkp, &stsh);
      counts.bold += chp.fBold != 0 ? 1 : 0;
      if (end > fc) next = std::min<u64>(next, end);
      ++counts.runs;
    } else {
      ++counts.failed;
    }

    // On to the nearest end, at least one character.
    cp += static_cast<u32>(std::max<u64>(1, std::min<u64>((next - fc + characterSize - 1) / characterSize,
                                                            lastCp - cp)));
    mainInput.Forget(fc);
  }

  std::printf("characters %u, pieces %u, steps %llu, sections %llu, paragraphs %llu, runs %llu, failed %llu, "
              "bold runs %llu\n",
              lastCp, clx.PieceCount(), static_cast<unsigned long long>(counts.steps),
              static_cast<unsigned long long>(counts.sections), static_cast<unsigned long long>(counts.paragraphs),
              static_cast<unsigned long long>(counts.runs), static_cast<unsigned long long>(counts.failed),
              static_cast<unsigned long long>(counts.bold));
  std::printf("paragraph pages read %u of %u, character pages read %u of %u\n", papCache.pagesRead,
              paragraphs.Count(), chpCache.pagesRead, characters.Count());
  FreeStyleSheet(stsh);
  FreeClx(clx);
  return counts.failed == 0 ? 0 : 1;
}
