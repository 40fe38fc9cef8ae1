#include "readers/office/WordReader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/CharFormat.h"
#include "core/ExitProgram.h"
#include "core/MarkupBlocks.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "readers/office/OfficeChecks.h"
#include "readers/office/OleArchive.h"
#include "readers/office/WordFormatting.h"
#include "text/WindowsCharset.h"
#include "utils/UnicodeCompose.h"

namespace {

// The FIB's own length in each version: fcMin cannot lie inside it.
u32 FibLength(u8 version) {
  if (version == Word97) return 898;
  return version == 2 ? 326 : 682;
}

// The stories of a document in the order of their character positions; the macro text is no text
// of the document's and is stepped over.
struct Story {
  const char* name;  // the comment line before it; null: the body, or a story left out
  u32 FIB::*length;
  bool converted;
};
constexpr Story Stories[] = {
    {nullptr, &FIB::ccpText, true},
    {" Footnotes", &FIB::ccpFtn, true},
    {" Headers and footers", &FIB::ccpHdd, true},
    {nullptr, &FIB::ccpMcr, false},
    {" Comments", &FIB::ccpAtn, true},
    {" Endnotes", &FIB::ccpEdn, true},
    {" Text boxes", &FIB::ccpTxbx, true},
    {" Header text boxes", &FIB::ccpHdrTxbx, true},
};

// How much of the text behind the walk stays in memory: a field's code is read again from its begin.
constexpr u64 KeptBehindWalk = 256 * 1024;

int ProgressPosition(u64 position) { return static_cast<int>(std::min<u64>(position, 0x7FFFFFFF)); }

}  // namespace

int WordReader::ConvertFirstPass() { return FirstPassWord(); }

int WordReader::FirstPassWord() {
  main_ = InputBytes.View();
  mainCut_ = statedMainSize_ > main_.Size();
  // The lookups give back the pages of property records they have left, so that a long document
  // takes no more memory than a short one.
  paragraphPages_.source = characterPages_.source = &InputBytes;
  progress.ProgressStart(0, ProgressPosition(main_.Size()), "First pass Word:");
  switch (version_) {
    case Word97: ReadFibWord97(fib_, main_); break;
    case 5:
    case 6:
    case 7: ReadFibWord6(fib_, main_); break;
    case 2: ReadFibWord2(fib_, main_); break;
    default: FinishFirstPass(); return 0;
  }
  // Past its first bytes an encrypted document's FIB and text are ciphertext: nothing is read as
  // structure or text.
  if (fib_.fEncrypted) ExitProgram(ExitCannotDecrypt);
  if (fib_.fComplex && MessageOut != nullptr) {
    progress.ProgressEnd();
    PutMessageText(MessageOut, _("\nWarning: Complex format is not finished yet!"));
  }
  const u32 fibEnd = FibLength(version_);
  if (fib_.fcMin < fibEnd || fib_.fcMin > fib_.fcMac) {
    if (MessageOut != nullptr) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: FIB.fcMin is corrupted %ld!"), static_cast<long>(fib_.fcMin));
    }
    fib_.fcMin = fibEnd;
  }
  if (fib_.fcMac > main_.Size()) {
    // A main stream whose chain broke off has been reported as such: the text's end lies past it.
    if (MessageOut != nullptr && !(mainCut_ && fib_.fcMac <= statedMainSize_)) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: FIB.fcMac is bigger than file size %ld!"), static_cast<long>(fib_.fcMac));
    }
    fib_.fcMac = static_cast<u32>(main_.Size());
  }
  ReadTables();
  textBudget_ = main_.Size();
  fieldScanBudget_ = main_.Size() + 4 * WordFieldCodeLimit;
  unicode_ = GetCharsetConverter("unicodeTOinternal");
  bytePage_ = version_ == Word97 ? GetCharsetConverter("cp1252TOinternal") : DocumentCodePage();
  ConvertStories();
  if (charactersLost_ > 0 && MessageOut != nullptr) {
    progress.ProgressEnd();
    PutMessage(MessageOut,
               _("\nWarning: %ld characters of the text lie past where the main stream breaks off and are left "
                 "out."),
               static_cast<long>(std::min<u64>(charactersLost_, 0x7FFFFFFF)));
  }
  FinishFirstPass();
  // A main stream cut before any of its text: nothing of the document is left.
  if (mainCut_ && !textConverted_) {
    ContentLeftOut = true;
    return 0;
  }
  return 1;
}

void WordReader::ReadTables() {
  InitClx(clx_);
  InitStyleSheet(stsh_);
  // Word 2 and 6/95 keep their tables in the main stream; Word 97 in its table stream, of which only
  // the structures the reader takes are read: the rest (fields, bookmarks, lists ...) grows with the
  // document and is never looked at.
  std::optional<OleDirEntry> tableStream;
  if (version_ != Word97) {
    table_ = main_;
  } else if (archive_ != nullptr) {
    tableStream = OleRootEntry(*archive_, fib_.fWhichTblStm ? "1Table" : "0Table", OleTypeStream);
    // A data stream whose chain breaks off is read up to the break (the archive's reader has said so):
    // what lies there is held to those bytes.
    if (auto entry = OleRootEntry(*archive_, "Data", OleTypeStream)) {
      if (OleReadStream(*archive_, *entry, dataBytes_) == 0 || !dataBytes_.empty())
        data_ = ByteView(dataBytes_.data(), dataBytes_.size());
    }
  }
  const bool tables = tableStream ? tableStream->size > 0 : table_.Size() > 0;
  // The structure of a pair as its readers take it (fc, lcb, the stream): out of the table stream,
  // the structure's bytes alone, at 0; they stay until the next structure is read.
  struct Structure {
    u32 fc, lcb;
    ByteView stream;
  };
  std::vector<u8> bytes;
  auto structure = [&](FibPair pair) {
    const FcLcb& where = fib_.Pair(pair);
    if (!tableStream) return Structure{where.fc, where.lcb, table_};
    if (OleReadStream(*archive_, *tableStream, bytes, where.fc, where.lcb) != 0) bytes.clear();
    return Structure{0, where.lcb, ByteView(bytes.data(), bytes.size())};
  };
  if (tables) {
    const Structure clx = structure(PairClx);
    ReadClx(version_, clx_, clx.fc, clx.lcb, fib_.fExtChar, clx.stream);
  }
  if (clx_.PieceCount() == 0) MakeSinglePieceClx(clx_, fib_);
  if (version_ == 2) {
    // Word 2 keeps its properties in a form of its own: of them the reader takes the runs' bold and
    // italic, which lead their property records (see LookUpRun).
    ReadBtePlcfWord6(characterBins_, fib_.Pair(PairPlcfBteChpx).fc, fib_.Pair(PairPlcfBteChpx).lcb, table_);
    formatting_ = characterBins_.Count() > 0;
  } else if (tables) {
    const Structure styles = structure(PairStshf);
    ReadStyleSheet(stsh_, styles.fc, styles.lcb, styles.stream);
    const auto readBins = version_ == Word97 ? ReadBtePlcfWord97 : ReadBtePlcfWord6;
    const Structure paragraphs = structure(PairPlcfBtePapx);
    readBins(paragraphBins_, paragraphs.fc, paragraphs.lcb, paragraphs.stream);
    const Structure runs = structure(PairPlcfBteChpx);
    readBins(characterBins_, runs.fc, runs.lcb, runs.stream);
    const Structure sections = structure(PairPlcfSed);
    ReadSedPlcf(sections_, sections.fc, sections.lcb, sections.stream);
    if (version_ == Word97) {
      // Each structure's bytes alone, held while the drawings are read.
      auto own = [&](FibPair pair) {
        const Structure where = structure(pair);
        const ByteView view = where.stream.Sub(where.fc, where.lcb);
        return std::vector<u8>(view.Bytes().begin(), view.Bytes().end());
      };
      const std::vector<u8> anchorsMain = own(PairPlcSpaMom), anchorsHeaders = own(PairPlcSpaHdr);
      const std::vector<u8> drawings = own(PairDggInfo);
      ReadDrawings(ByteView(anchorsMain), ByteView(anchorsHeaders), ByteView(drawings));
      const Structure fonts = structure(PairSttbfffn);
      ReadSymbolFonts(fonts.stream.Sub(fonts.fc, fonts.lcb));
    }
    formatting_ = paragraphBins_.Count() > 0 && characterBins_.Count() > 0;
  }
  ListObjectPool();
}

void WordReader::ConvertStories() {
  u64 cp = 0;
  for (const Story& story : Stories) {
    const u64 end = std::min<u64>(cp + fib_.*story.length, 0xFFFFFFFF);
    // The body's and the headers' shapes are anchored in their own stories.
    storyShapes_ = story.length == &FIB::ccpText ? &shapesMain_ : story.length == &FIB::ccpHdd ? &shapesHeaders_ : nullptr;
    storyBegin_ = static_cast<u32>(cp);
    if (story.converted) ConvertStory(story.name, static_cast<u32>(cp), static_cast<u32>(end));
    cp = end;
  }
}

void WordReader::ConvertStory(const char* name, u32 cpBegin, u32 cpEnd) {
  if (cpBegin >= cpEnd) return;
  const int first = PieceOfCp(cpBegin, clx_);
  if (first < 0) return;
  if (name != nullptr) {
    // A story begins on a paragraph of its own, after the line that names it.
    ApplyCharFormat(*this, CharFormat{});
    if (LineState == LineStatus::HasText) HardReturn(*this);
    WriteCommentLines(*this, name);
    previous_ = 0;
  }
  // Pieces are taken in order of their positions, each from where the one before ended: a piece
  // table whose positions overlap converts no position twice.
  u32 done = cpBegin;
  for (u32 i = static_cast<u32>(first); i < clx_.PieceCount() && done < cpEnd; ++i) {
    u32 pieceCpBegin = 0, pieceCpEnd = 0;
    PieceCpBounds(pieceCpBegin, pieceCpEnd, clx_, i);
    const u32 from = std::max(done, pieceCpBegin), to = std::min(cpEnd, pieceCpEnd);
    if (from >= to) continue;
    u64 fcBegin = 0, fcEnd = 0;
    const bool eightBit = PieceFcBounds(fcBegin, fcEnd, clx_, i) == 1;
    const u64 width = eightBit ? 1 : 2;
    u64 begin = fcBegin + (from - pieceCpBegin) * width, end = fcBegin + (to - pieceCpBegin) * width;
    if (LogStream != nullptr) std::fprintf(LogStream, _("\n Document fragment #%d "), static_cast<int>(i));
    if (begin > main_.Size() || end > main_.Size()) {
      if (mainCut_ && end <= statedMainSize_) {
        // Text past where the main stream breaks off: left out and counted, never read from elsewhere.
        charactersLost_ += (end - std::max<u64>(begin, main_.Size()) + width - 1) / width;
      } else if (MessageOut != nullptr) {
        progress.ProgressEnd();
        PutMessage(MessageOut, _("Piece Bounds out of range begin=%ld end=%ld!\n"), static_cast<long>(begin),
                   static_cast<long>(end));
      }
      end = main_.Size();
    }
    done = to;
    if (begin >= end) continue;
    textConverted_ = true;
    end = begin + std::min(end - begin, textBudget_);
    textBudget_ -= end - begin;
    mode_ = eightBit ? WordCharMode::Bytes : WordCharMode::Utf16;
    storyEnd_ = cpEnd;
    WordPieceTextLoop(i, begin, end, from);
    // A field whose code went on into the pieces after this one ended there: the walk goes on after it.
    if (resumeCp_ != NoCp) done = std::max(done, resumeCp_);
    resumeCp_ = NoCp;
  }
}

void WordReader::WordPieceTextLoop(u32 piece, u64 begin, u64 end, u32 cp) {
  pieceBegin_ = begin;
  pieceCp_ = cp;
  Input.Seek(begin);
  for (u64 position = begin; position < end;) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(ProgressPosition(position));
    const u32 cpHere = CpOfPosition(position);
    cp_ = cpHere;
    // Positions beyond 32 bits cannot be looked up; what lies there is converted unformatted.
    if (formatting_ && position < 0xFFFFFFFF) {
      if (version_ != 2 && (!sectionKnown_ || position >= sectionEnd_)) LookUpSection(cpHere, position);
      if (version_ != 2 && (!paragraphKnown_ || position < paragraphBegin_ || position >= paragraphEnd_))
        LookUpParagraph(piece, position, end);
      if (!runKnown_ || position < runBegin_ || position >= runEnd_) LookUpRun(cpHere, position, end);
    }
    WordChar(end);
    // Every step moves on: a character read past the end leaves the cursor at the end.
    if (Input.Position() <= position) break;
    position = Input.Position();
    if (position >= nextForget_) {
      if (position > KeptBehindWalk) InputBytes.Forget(position - KeptBehindWalk);
      nextForget_ = position + KeptBehindWalk / 4;
    }
  }
}

void WordReader::LookUpSection(u32 cp, u64 position) {
  u64 begin = 0, end = 0;
  int piece = -1;
  WordSectionBounds(version_, sep_, begin, end, cp, sections_, piece, clx_, main_, &stsh_);
  if (piece >= 0) ApplyPieceSepPrm(version_, sep_, static_cast<u32>(piece), &stsh_, clx_);
  if (LogStream != nullptr)
    std::fprintf(LogStream, "\nSection begins at %x ends %x ", static_cast<unsigned>(begin), static_cast<unsigned>(end));
  sectionKnown_ = true;
  // A section that ends where it begins, or before the walk, is left behind at the next character.
  sectionEnd_ = std::max(end, position + 1);
  // The mark at the section's end breaks as the next section begins: a continuous section (a change
  // of columns) goes on on the same page.
  sectionMarkCp_ = NoCp;
  nextSectionNewPage_ = true;
  const u32 count = sections_.Count();
  u32 i = 0;
  while (i + 1 < count && sections_.fcs[i + 1] <= cp) ++i;
  if (i + 1 >= count || sections_.fcs[i + 1] == 0) return;
  SEP next;
  u64 nextBegin = 0, nextEnd = 0;
  int nextPiece = -1;
  WordSectionBounds(version_, next, nextBegin, nextEnd, sections_.fcs[i + 1], sections_, nextPiece, clx_, main_, &stsh_);
  if (nextPiece >= 0) ApplyPieceSepPrm(version_, next, static_cast<u32>(nextPiece), &stsh_, clx_);
  sectionMarkCp_ = sections_.fcs[i + 1] - 1;
  nextSectionNewPage_ = next.bkc != 0;
}

void WordReader::PageOrSectionBreak() {
  if (cp_ == sectionMarkCp_ && !nextSectionNewPage_) {
    HardReturn(*this);
    return;
  }
  HardPage(*this);
}

bool WordReader::PageLostToBreak(const BinTable& bins, u32 fc) const {
  BTE bte;
  return mainCut_ && BteOfFc(bte, fc, bins) == 0 && (static_cast<u64>(bte.pn) + 1) * FkpPageSize > main_.Size();
}

void WordReader::LookUpParagraph(u32 piece, u64 position, u64 pieceEnd) {
  const bool first = !paragraphKnown_;
  paragraphKnown_ = true;
  u32 begin = 0, end = 0;
  const u32 at = static_cast<u32>(position);
  if (PageLostToBreak(paragraphBins_, at) ||
      WordParaBounds(version_, paragraphPages_, begin, end, at, paragraphBins_, main_) != 0) {
    // No paragraph here: the piece goes on with the paragraph's properties it had.
    paragraphBegin_ = position;
    paragraphEnd_ = pieceEnd;
    return;
  }
  if (LogStream != nullptr)
    std::fprintf(LogStream, _("\nPara from %lXh to %lXh, j is %lXh "), static_cast<unsigned long>(begin),
                 static_cast<unsigned long>(end), static_cast<unsigned long>(position));
  paragraphBegin_ = std::min<u64>(begin, position);
  paragraphEnd_ = std::max<u64>(end, position + 1);
  // A paragraph that began in a piece before this one keeps the properties it was given there.
  if (begin != at && !first) return;
  PapAtFc(version_, pap_, begin, paragraphPages_.fkp, &stsh_, &data_);
  ApplyPiecePapPrm(version_, pap_, piece, &stsh_, clx_, &data_);
  static constexpr int Justification[] = {0, 2, 3};
  Justify(*this, pap_.jc < 3 ? Justification[pap_.jc] : 1);
  // The paragraph's style is the base of its runs' properties.
  runKnown_ = false;
}

void WordReader::LookUpRun(u32 cp, u64 position, u64 pieceEnd) {
  runKnown_ = true;
  u32 begin = 0, end = 0;
  if (PageLostToBreak(characterBins_, static_cast<u32>(position)) ||
      WordCharBounds(characterPages_, begin, end, cp, clx_, characterBins_, main_) != 0) {
    runBegin_ = position;
    runEnd_ = pieceEnd;
    return;
  }
  if (LogStream != nullptr)
    std::fprintf(LogStream, _("\nChar begins at %lXh ends %lXh, pos is %lXh "), static_cast<unsigned long>(begin),
                 static_cast<unsigned long>(end), static_cast<unsigned long>(position));
  runBegin_ = std::min<u64>(begin, position);
  runEnd_ = std::max<u64>(end, position + 1);
  if (version_ == 2) {
    // A Word 2 run's exceptions are the first bytes of its character properties, the first byte
    // fBold and fItalic in its lowest bits; a run without exceptions is plain.
    const FKP& page = characterPages_.fkp;
    const u32 run = FkpRunOfFc(page, begin) - 1;
    const u8 flags = run < page.chpx.size() && !page.chpx[run].grpprl.empty() ? page.chpx[run].grpprl[0] : 0;
    InitChp(chp_);
    chp_.fBold = (flags & 1) != 0;
    chp_.fItalic = (flags & 2) != 0;
  } else {
    chp_.istd = pap_.istd;
    ChpAtFc(version_, chp_, begin, characterPages_.fkp, &stsh_);
  }
  WordAttributes();
}

void WordReader::WordAttributes() {
  CharFormat format;
  format.bold = chp_.fBold;
  format.italic = chp_.fItalic;
  format.underline = chp_.kul != 0 ? Underline::Single : Underline::None;
  format.smallCaps = chp_.fSmallCaps;
  format.strikeout = chp_.fStrike;
  format.shadow = chp_.fShadow;
  format.outline = chp_.fOutline;
  ApplyCharFormat(*this, format);
}

void WordReader::WordChar(u64 limit) {
  const u16 value = mode_ == WordCharMode::Utf16 ? Input.LE16() : Input.U8();
  ObjectDescription[0] = '\0';
  switch (value) {
    // An object that a field before it converted is shown; any other stands as a placeholder.
    case 1:
      if (cp_ == objectShownCp_) {
        Describe("Object");
        break;
      }
      Describe("!Picture");
      WordObjectPlaceholder();
      break;
    case 8: WordDrawnObject(); break;
    case 7: TableCell(*this); break;
    case 9:
    case 32: CharacterStr(*this, " "); break;
    // Word 2 ends its lines with a carriage return and a line feed: the pair is one line end.
    case 10:
      if (previous_ != 13) HardReturn(*this);
      break;
    case 11:
    case 13: HardReturn(*this); break;
    case 12: PageOrSectionBreak(); break;
    case 19: WordField(limit); break;
    case 30: CharacterStr(*this, "-"); break;
    case 31: SoftHyphen(*this); break;
    case 160: CharacterStr(*this, "~"); break;
    default:
      // The other control characters mark what the text does not show (footnote references,
      // separators, field separators and ends, annotation marks): nothing of them is written.
      if (value < 32) break;
      WantedScript = ScriptLatin;
      if (mode_ == WordCharMode::Utf16) {
        // Text in a symbol font holds the font's own codes, in the private-use range.
        CharsetConverter* symbols = formatting_ && chp_.ftcAscii < symbolFonts_.size() ? symbolFonts_[chp_.ftcAscii] : nullptr;
        if (symbols != nullptr && IsSymbolFontChar(value))
          CharacterStr(*this, TextCharToLatex(value & 0xFF, *this, symbols).Text());
        else
          CharacterStr(*this, TextCharToLatex(ComposedWithMarks(value, limit), *this, unicode_).Text());
      } else {
        CharacterStr(*this, CharToLatex(value, this, bytePage_).Text());
      }
      break;
  }
  previous_ = value;
  if (LogStream == nullptr) return;
  if (ObjectDescription[0] != '\0') {
    std::fprintf(LogStream, "\n[%s] ", ObjectDescription);
  } else if (value >= 32 && value < 127) {
    std::fputc(value, LogStream);
  }
}

u16 WordReader::ComposedWithMarks(u16 value, u64 limit) {
  while (Input.Position() + 2 <= limit) {
    const u64 at = Input.Position();
    const u32 composed = ComposeWithMark(value, Input.LE16());
    if (composed == 0 || composed > 0xFFFF) {
      Input.Seek(at);
      break;
    }
    value = static_cast<u16>(composed);
  }
  return value;
}

std::unique_ptr<DocumentReader> CreateWordReader(const FormatInfo& record) {
  return std::make_unique<WordReader>(static_cast<u8>(record.version >> 8));
}

std::unique_ptr<DocumentReader> CreateWordStreamReader(OleArchive& archive, const OleDirEntry& entry,
                                                       const FormatInfo& record) {
  return std::make_unique<WordReader>(static_cast<u8>(record.version >> 8), &archive, entry.size);
}

void RegisterWordReader() { static ReaderRegistration word({"WORD", CheckMsWord, CreateWordReader, MsWordOrder}); }
