// Fields: the code between the begin character (19) and the separator (20) becomes a comment line,
// the result after the separator stays text, and the end character (21) is dropped where the text
// meets it. A field without a separator (an index entry, a table of contents entry) ends at its end
// character and writes nothing. A document saved in haste splits its text into many pieces, so a
// field's code may go on in the pieces after the one it begins in: it is read across them.
//
// A field's object is the storage of "ObjectPool" named "_" and the location its result's object
// character (1) holds as an embedded object's; a field whose object character holds no such location
// shows the n-th storage for
// the n-th field with a separator, and a field without an object character has none. Its "Equation Native" stream, when it has one, is converted where the field
// stands; the object character of a field whose object gave nothing stands as a placeholder figure.
#include <algorithm>
#include <string>

#include "core/Floats.h"
#include "core/MarkupBlocks.h"
#include "core/NestedConversion.h"
#include "pictures/Pictures.h"
#include "readers/office/WordFormatting.h"
#include "readers/office/WordReader.h"

namespace {

bool IsFieldBlank(u16 c) { return c == ' ' || (c >= 9 && c <= 13); }

// The characters of a story from a position on, piece after piece, each in its own piece's form.
class StoryCursor {
 public:
  StoryCursor(const CLX& clx, const ByteView& main, u32 cp, u32 end) : clx_(clx), main_(main), cp_(cp), end_(end) {}

  // The character at the cursor, which moves past it; false at the story's end or where the piece
  // table or the stream has nothing there.
  bool Next(u16& c) {
    if (cp_ >= end_) return false;
    if ((cp_ < pieceCpBegin_ || cp_ >= pieceCpEnd_) && !Enter()) return false;
    ByteView bytes = main_.Sub(fcBegin_ + static_cast<u64>(cp_ - pieceCpBegin_) * width_, width_);
    if (bytes.Failed()) return false;
    c = width_ == 2 ? bytes.LE16() : bytes.U8();
    ++cp_;
    return true;
  }
  u32 Cp() const { return cp_; }
  u64 Width() const { return width_; }

 private:
  bool Enter() {
    const int piece = PieceOfCp(cp_, clx_);
    if (piece < 0) return false;
    PieceCpBounds(pieceCpBegin_, pieceCpEnd_, clx_, static_cast<u32>(piece));
    u64 fcEnd = 0;
    width_ = PieceFcBounds(fcBegin_, fcEnd, clx_, static_cast<u32>(piece)) == 1 ? 1 : 2;
    return cp_ >= pieceCpBegin_ && cp_ < pieceCpEnd_;
  }

  const CLX& clx_;
  const ByteView& main_;
  u32 cp_, end_;
  u32 pieceCpBegin_ = 0, pieceCpEnd_ = 0;
  u64 fcBegin_ = 0, width_ = 1;
};

}  // namespace

u32 WordReader::CpOfPosition(u64 pos) const {
  const u64 width = mode_ == WordCharMode::Utf16 ? 2 : 1;
  return static_cast<u32>(std::min<u64>(pieceCp_ + (pos - pieceBegin_) / width, 0xFFFFFFFE));
}

void WordReader::ResumeAt(u32 cp, u64 limit) {
  const u64 width = mode_ == WordCharMode::Utf16 ? 2 : 1;
  const u64 inPiece = static_cast<u64>(cp - pieceCp_) * width;
  if (cp >= pieceCp_ && inPiece <= limit - pieceBegin_) {
    Input.Seek(pieceBegin_ + inPiece);
    return;
  }
  // The field ended in a later piece: this one is done, and the story goes on from there.
  Input.Seek(limit);
  resumeCp_ = cp;
}

void WordReader::WordField(u64 limit) {
  const u64 start = Input.Position();
  // The code, read character by character in each piece's own form. A field inside the code (an IF
  // around a MERGEFIELD) belongs to it: its separator and end do not end the outer code.
  StoryCursor cursor(clx_, main_, CpOfPosition(start), storyEnd_);
  const u64 budget = std::min<u64>(WordFieldCodeLimit, fieldScanBudget_);
  u64 read = 0;
  std::string code;
  int depth = 0;
  bool separated = false, ended = false;
  for (u16 c = 0; read < budget && cursor.Next(c);) {
    read += cursor.Width();
    if (c == 19) {
      ++depth;
    } else if (c == 21 && depth > 0) {
      --depth;
    } else if (c == 21 || (c == 20 && depth == 0)) {
      (c == 20 ? separated : ended) = true;
      break;
    } else if (c != 20) {
      // The comment keeps the code's ASCII; a blank stands for any other blank, '?' for the rest.
      code += IsFieldBlank(c) ? ' ' : c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
  }
  fieldScanBudget_ -= std::min(fieldScanBudget_, read);
  if (!separated && !ended) {
    // No separator and no end within reach: what follows the begin character is text.
    Input.Seek(start);
    return;
  }
  const u32 after = cursor.Cp();
  ResumeAt(after, limit);
  if (ended) return;
  std::size_t firstEnd = 0;
  while (firstEnd < code.size() && code[firstEnd] != ' ') ++firstEnd;
  std::size_t restBegin = firstEnd;
  while (restBegin < code.size() && code[restBegin] == ' ') ++restBegin;
  const std::string first = code.substr(0, firstEnd), rest = code.substr(restBegin);
  if (LogStream != nullptr) std::fprintf(LogStream, "\n%s %s ", first.c_str(), rest.c_str());
  // The result's object character, up to the field's end: its properties name the object.
  u32 objectCp = NoCp;
  depth = 0;
  read = 0;
  for (u16 c = 0; read < WordFieldCodeLimit && fieldScanBudget_ > read && cursor.Next(c);) {
    read += cursor.Width();
    if (c == 19) ++depth;
    if (c == 21 && depth-- == 0) break;
    if (c == 1 && depth == 0) {
      objectCp = cursor.Cp() - 1;
      break;
    }
  }
  fieldScanBudget_ -= std::min(fieldScanBudget_, read);
  // A field whose result holds no object character (a hyperlink, a page number) has no object.
  if (objectCp != NoCp && ConvertEmbeddedEquation(ObjectId(objectCp))) objectShownCp_ = objectCp;
  WriteCommentLines(*this, " " + first + " " + rest + " ");
  ++fieldCounter_;
}

std::optional<u32> WordReader::ObjectId(u32 cp) {
  if (!formatting_ || version_ == 2) return std::nullopt;
  u32 begin = 0, end = 0;
  if (WordCharBounds(characterPages_, begin, end, cp, clx_, characterBins_, main_) != 0) return std::nullopt;
  CHP chp;
  chp.istd = pap_.istd;
  ChpAtFc(version_, chp, begin, characterPages_.fkp, &stsh_);
  // Only an embedded object's location is its id; a picture's is a place in the data stream.
  if (!chp.fOle2 || chp.fcPic < 0) return std::nullopt;
  return static_cast<u32>(chp.fcPic);
}

void WordReader::ListObjectPool() {
  if (archive_ == nullptr) return;
  objectPool_ = OleOpenDirByName(*archive_, "ObjectPool", nullptr);
  if (!objectPool_) return;
  if (LogStream != nullptr) {
    OleDirectory listing = *objectPool_;
    OleDumpTree(&listing, LogStream);
  }
  OleDirectory walk = *objectPool_;
  for (OleDirCursor* cursor = OleFirstEntry(&walk); cursor != nullptr; cursor = OleNextEntry(&walk))
    if (OleIsDirectory(cursor)) objectStorages_.push_back({cursor->entry, OleEntryRecord(*cursor).name});
}

bool WordReader::ConvertEmbeddedEquation(std::optional<u32> id) {
  if (!objectPool_) return false;
  const ObjectStorage* chosen = nullptr;
  if (id) {
    const std::string name = "_" + std::to_string(*id);
    for (const ObjectStorage& storage : objectStorages_)
      if (storage.name == name) chosen = &storage;
  } else if (fieldCounter_ < objectStorages_.size()) {
    chosen = &objectStorages_[fieldCounter_];
  }
  if (chosen == nullptr) return false;
  OleDirectory pool = *objectPool_;
  const OleDirCursor storage{chosen->entry, &pool};
  OleDumpEntry(&storage, LogStream);
  std::optional<OleDirectory> object = OleOpenSubDir(storage, nullptr);
  if (!object) return false;
  for (OleDirCursor* cursor = OleFirstEntry(&*object); cursor != nullptr; cursor = OleNextEntry(&*object)) {
    if (!OleIsStream(cursor) || std::string_view(OleEntryRecord(*cursor).name) != "Equation Native") continue;
    // The stream is read into memory and converted from there: no file of a fixed name is written.
    std::vector<u8> equation;
    if (OleReadStream(*archive_, OleEntryRecord(*cursor), equation) != 0) return false;
    return ConvertNested(*this, ByteView(equation.data(), equation.size()), {.shownName = "Equation Native"}).outcome ==
           NestedOutcome::Converted;
  }
  return false;
}

void WordReader::WordObjectPlaceholder() {
  BoxDescriptor box = DocumentPictureBox();
  IncludeImage(*this, nullptr, box);
}
