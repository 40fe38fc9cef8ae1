#include "core/NestedConversion.h"

#include <utility>

#include "core/AttributeStack.h"
#include "core/FormatDetection.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Signals.h"

static_assert(EmbeddedCopySlots > MaxNestedConversions,
              "each nested conversion and a deciphered document may hold a copy at once");

NestedReader::NestedReader(DocumentReader& outer, const char* name, const FormatInfo& record)
    : NestedReader(outer, nullptr, name, record) {}

NestedReader::NestedReader(DocumentReader& outer, std::unique_ptr<DocumentReader> made, const char* name,
                           const FormatInfo& record)
    : outer_(outer), reader_(made != nullptr ? std::move(made) : CreateReader(name, record)) {
  if (reader_ != nullptr) ++ThisRun().NestedConversions.depth;
}

NestedReader::~NestedReader() {
  if (reader_ == nullptr) return;
  reader_.reset();
  --ThisRun().NestedConversions.depth;
}

void NestedReader::Bind(MappedInput input, u64 start, FILE* table, FILE* text) {
  reader_->BindFiles(std::move(input), start, table, text, outer_.LogStream, outer_.MessageOut);
  // Binding starts a reader at the top level.
  reader_->NestingDepth = static_cast<u8>(outer_.NestingDepth + 1);
  reader_->Embedded = true;
  // The embedded document's notes stand in the outer one's note, when it is in one.
  reader_->FootnotesOpen = outer_.FootnotesOpen;
  reader_->EndnotesOpen = outer_.EndnotesOpen;
  // In a table's row the embedded document's text stays in the cell: a line of its own would end
  // the table, and the rows after it would stand in a table without its columns.
  if (outer_.LineEnvelope == Envelope::TableRow) {
    reader_->LineEnvelope = Envelope::TableRow;
    reader_->OpenTable = outer_.OpenTable;
  }
  // In an aligned paragraph the embedded document goes on in the outer reader's line: a displayed
  // formula ends that line in its alignment, so that the environment closes before the display
  // opens rather than inside it.
  if (ContinuesOuterLine()) {
    // The outer attributes' groups close first, so that none crosses the environment's end; they
    // open again before the outer reader's next text.
    AttrCloseTo(outer_.Attributes, outer_.TextStream, 0);
    reader_->LineEnvelope = outer_.LineEnvelope;
    reader_->LineState = outer_.LineState;
  }
}

bool NestedReader::ContinuesOuterLine() const {
  const Envelope envelope = outer_.LineEnvelope;
  return envelope == Envelope::Centred || envelope == Envelope::FlushLeft || envelope == Envelope::FlushRight;
}

namespace {

// The run's record describes the embedded document while it is converted, for what reads it then
// (a picture's extension), and the outer document again afterwards.
class DetectionRecordScope {
 public:
  explicit DetectionRecordScope(const FormatInfo& nested) : saved_(ThisRun().DetectedFormat) {
    ThisRun().DetectedFormat = nested;
  }
  ~DetectionRecordScope() { ThisRun().DetectedFormat = saved_; }
  DetectionRecordScope(const DetectionRecordScope&) = delete;
  DetectionRecordScope& operator=(const DetectionRecordScope&) = delete;

 private:
  FormatInfo saved_;
};

// Whether an embedded document of size bytes may be converted now, which then spends its bytes.
// The budget is set at the run's first nested conversion, whose outer reader reads the document
// itself.
bool WithinLimits(DocumentReader& outer, u64 size) {
  RunState::NestedConversionTally& tally = ThisRun().NestedConversions;
  if (!tally.budgetSet) {
    tally.budgetSet = true;
    tally.bytesLeft = outer.Input.Size() * MaxNestedConversions;
  }
  if (tally.depth < MaxNestedConversions && WithinNestedDepth(outer) && size <= tally.bytesLeft) {
    tally.bytesLeft -= size;
    return true;
  }
  if (!tally.limitWarned && outer.MessageOut != nullptr) {
    outer.progress.ProgressEnd();
    PutMessageText(outer.MessageOut,
                   _("\nWarning: Embedded documents nest too deep or repeat too often, the rest are not converted."));
  }
  tally.limitWarned = true;
  return false;
}

NestedResult Convert(DocumentReader& outer, MappedInput input, const NestedRequest& request) {
  NestedResult result;
  if (request.record != nullptr) {
    result.record = *request.record;
  } else {
    ByteView bytes = input.View();
    if (RunFormatChecks(bytes, &result.record, &input) != DetectionResult::Detected) {
      result.outcome = NestedOutcome::NothingDetected;
      return result;
    }
  }
  result.outcome = NestedOutcome::NoReader;
  std::unique_ptr<DocumentReader> made = request.create ? request.create(result.record) : nullptr;
  if (made == nullptr && FindReader(result.record.readerName) == nullptr) return result;
  if (!WithinLimits(outer, input.View().Size())) {
    result.outcome = NestedOutcome::TooDeep;
    return result;
  }
  NestedReader nested(outer, std::move(made), result.record.readerName, result.record);
  if (!nested) return result;
  result.outcome = NestedOutcome::Failed;
  if (request.prepare && !request.prepare(*nested)) return result;

  const DetectionRecordScope record(result.record);
  if (Setting().Verbosity > 0)
    std::fprintf(ThisRun().ConsoleStream, "[nested \"%s\" %s] ", request.shownName, result.record.readerName);
  nested.Bind(std::move(input), result.record.documentStart, outer.TableStream, outer.TextStream);
  result.pass = nested->ConvertFirstPass();
  // The line the embedded document ended is no longer the outer reader's to end.
  if (nested.ContinuesOuterLine()) outer.LineState = nested->LineState;
  if (Setting().Verbosity > 0) std::fputs("\n[continuing] ", ThisRun().ConsoleStream);
  if (outer.LogStream != nullptr) std::fputs(_("\n--End or nested file.--\n"), outer.LogStream);
  result.outcome = NestedOutcome::Converted;
  if (request.finish) request.finish(*nested);
  return result;
}

}  // namespace

NestedResult ConvertNested(DocumentReader& outer, ByteView bytes, const NestedRequest& request) {
  MappedInput input;
  input.Borrow(bytes);
  return Convert(outer, std::move(input), request);
}

NestedResult ConvertNested(DocumentReader& outer, const NestedCopy& copy, const NestedRequest& request) {
  MappedInput input;
  if (!input.Open(copy.Name())) return NestedResult();
  return Convert(outer, std::move(input), request);
}
