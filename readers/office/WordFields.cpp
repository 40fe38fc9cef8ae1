// Fields: the code between the begin character (19) and the separator (20) becomes a comment line,
// the result after the separator stays text, and the end character (21) is dropped where the text
// meets it. A field without a separator (an index entry, a table of contents entry) ends at its end
// character and writes nothing. The n-th field with a separator shows the n-th storage of
// "ObjectPool": its "Equation Native" stream, when it has one, is converted where the field stands.
#include <string>

#include "core/MarkupBlocks.h"
#include "core/NestedConversion.h"
#include "readers/office/WordReader.h"

namespace {

bool IsFieldBlank(u16 c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

void WordReader::WordField(u64 limit) {
  const u64 start = Input.Position();
  const u64 width = mode_ == WordCharMode::Utf16 ? 2 : 1;
  const u64 stop = std::min<u64>(limit, start + std::min<u64>(WordFieldCodeLimit * width, fieldScanBudget_));
  // The code, read character by character in the piece's own form. A field inside the code (an IF
  // around a MERGEFIELD) belongs to it: its separator and end do not end the outer code.
  std::string code;
  int depth = 0;
  bool separated = false, ended = false;
  while (Input.Position() + width <= stop) {
    const u16 c = mode_ == WordCharMode::Utf16 ? Input.LE16() : Input.U8();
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
  fieldScanBudget_ -= std::min(fieldScanBudget_, Input.Position() - start);
  if (!separated && !ended) {
    // No separator and no end within reach: what follows the begin character is text.
    Input.Seek(start);
    return;
  }
  if (ended) return;
  std::size_t firstEnd = 0;
  while (firstEnd < code.size() && code[firstEnd] != ' ') ++firstEnd;
  std::size_t restBegin = firstEnd;
  while (restBegin < code.size() && code[restBegin] == ' ') ++restBegin;
  const std::string first = code.substr(0, firstEnd), rest = code.substr(restBegin);
  if (LogStream != nullptr) std::fprintf(LogStream, "\n%s %s ", first.c_str(), rest.c_str());
  ConvertEmbeddedEquation();
  WriteCommentLines(*this, " " + first + " " + rest + " ");
  ++fieldCounter_;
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
    if (OleIsDirectory(cursor)) objectStorages_.push_back(cursor->entry);
}

void WordReader::ConvertEmbeddedEquation() {
  if (!objectPool_ || fieldCounter_ >= objectStorages_.size()) return;
  OleDirectory pool = *objectPool_;
  const OleDirCursor storage{objectStorages_[fieldCounter_], &pool};
  OleDumpEntry(&storage, LogStream);
  std::optional<OleDirectory> object = OleOpenSubDir(storage, nullptr);
  if (!object) return;
  for (OleDirCursor* cursor = OleFirstEntry(&*object); cursor != nullptr; cursor = OleNextEntry(&*object)) {
    if (!OleIsStream(cursor) || std::string_view(OleEntryRecord(*cursor).name) != "Equation Native") continue;
    // The stream is read into memory and converted from there: no file of a fixed name is written.
    std::vector<u8> equation;
    if (OleReadStream(*archive_, OleEntryRecord(*cursor), equation) == 0)
      ConvertNested(*this, ByteView(equation.data(), equation.size()), {.shownName = "Equation Native"});
    return;
  }
}
