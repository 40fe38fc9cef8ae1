#pragma once
// A document inside a document - the OLE object of a box, the data block of a picture, a stream of
// a compound file, an equation object - is converted by a reader of its own, chosen by detection
// on the embedded bytes and bound to the streams of the reader that met it, so that its output
// lands where the object stands. One call does the whole of it: detection, the reader, the
// caller's requests to it, the pass, the console and log lines around it, and the run's detection
// record put back afterwards, whichever way the conversion ends.
//
// An embedded document may hold itself again, as deep and as often as its bytes allow: nested
// conversions stop MaxNestedConversions deep, and a run converts at most MaxNestedConversions times
// the bytes of the document that began them, which documents that do not repeat themselves never
// reach. The user hears of it once.
#include <cstdio>
#include <functional>
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "utils/ByteView.h"
#include "utils/MappedInput.h"

class NestedCopy;

constexpr int MaxNestedConversions = 8;

// A reader for an embedded document, made by the registry; holding one counts as a nested
// conversion in progress. The reader goes with the scope.
class NestedReader {
 public:
  // The reader of that name for a document that outer met; empty when the program has none.
  NestedReader(DocumentReader& outer, const char* name, const FormatInfo& record = FormatInfo());
  // The reader the caller made, or when it made none the reader of that name.
  NestedReader(DocumentReader& outer, std::unique_ptr<DocumentReader> made, const char* name,
               const FormatInfo& record = FormatInfo());
  ~NestedReader();
  NestedReader(const NestedReader&) = delete;
  NestedReader& operator=(const NestedReader&) = delete;

  explicit operator bool() const { return reader_ != nullptr; }
  DocumentReader* operator->() const { return reader_.get(); }
  DocumentReader& operator*() const { return *reader_; }

  // Binds the reader to its input, the cursor at start, to the table and text streams given and to
  // the outer reader's log and message stream, one nesting level below the outer reader.
  void Bind(MappedInput input, u64 start, FILE* table, FILE* text);
  // Whether the embedded document takes over the outer reader's line (one in an aligned paragraph).
  bool ContinuesOuterLine() const;

 private:
  DocumentReader& outer_;
  std::unique_ptr<DocumentReader> reader_;
};

// What became of a nested conversion.
enum class NestedOutcome {
  Converted,        // the reader ran its pass
  NothingDetected,  // detection recognised no format
  NoReader,         // the format has no reader in this program
  TooDeep,          // past the nesting limit or the run's budget of embedded bytes: not converted
  Failed,           // the copy cannot be read, or the reader cannot give what the caller asks
};

struct NestedResult {
  NestedOutcome outcome = NestedOutcome::Failed;
  FormatInfo record;  // what detection found (or the caller's record)
  int pass = 0;       // what the pass returned, when it ran
};

// What the caller wants beyond the conversion itself.
struct NestedRequest {
  // Names the embedded document on the console.
  const char* shownName = "";
  // Converts with this record instead of detecting: the caller knows what the bytes are.
  const FormatInfo* record = nullptr;
  // Makes the reader of the record found instead of the reader list, when the reader needs at its
  // construction something the caller holds (a compound file for the reader of its streams); a
  // null reader leaves it to the list.
  std::function<std::unique_ptr<DocumentReader>(const FormatInfo&)> create = nullptr;
  // Asks the new reader for services before it is bound (to build a picture only ...); false when
  // it cannot give what the caller needs: it then does not run (Failed).
  std::function<bool(DocumentReader&)> prepare = nullptr;
  // Runs after the pass, while the reader is still there (to take the picture built ...).
  std::function<void(DocumentReader&)> finish = nullptr;
};

// Converts bytes that the caller keeps for the call (a part of the outer reader's input) as a
// document of their own, into outer's table, text, log and message streams.
NestedResult ConvertNested(DocumentReader& outer, ByteView bytes, const NestedRequest& request);
// The same for a private copy that the caller has written and closed.
NestedResult ConvertNested(DocumentReader& outer, const NestedCopy& copy, const NestedRequest& request);
