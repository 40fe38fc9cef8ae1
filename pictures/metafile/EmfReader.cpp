/*
 * Reads an enhanced metafile record by record and turns it into one vector picture. ParseEmf
 * checks the header record and notes where the next one starts; the walk then reads each type and
 * size, has DispatchRecord run the handler of that type on a view of that record alone, and moves
 * on by the stated size. Handlers add objects to a shared list, which FinishVectorPicture receives
 * after the walk. WorldTransform maps the points and refuses a combination that could not be drawn
 * with.
 */
#include "pictures/metafile/EmfReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "charsets/CharsetConverter.h"
#include "core/FeatureHandlers.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "images/vector/VectorObject.h"

namespace {

constexpr u32 EmfSignature = 0x464D4520;  // " EMF"
// Type and size, then the 80 bytes of bounds, frame, signature and counts.
constexpr u32 HeaderBytes = 88;

}  // namespace

// A finite transform may still throw a point past every number a float holds: in double precision
// the point is past every page, and BoundedCoordinate makes it one that the drawing drops.
void WorldTransform::TransformPoint(float& x, float& y) {
  // Both old values are kept, because x is overwritten before y is worked out from it.
  const double ox = x, oy = y;
  x = BoundedCoordinate(double{eM11} * ox + double{eM21} * oy + eDx);
  y = BoundedCoordinate(double{eM12} * ox + double{eM22} * oy + eDy);
}

void WorldTransform::TransformPoints(FloatPoint* points, int n) {
  for (int i = 0; i < n; ++i) TransformPoint(points[i].x, points[i].y);
}

// Scaling by 2 and then shifting by 10 gives eM11 = 2 and eDx = 10, so x = 3 lands on 16; the
// other order gives eDx = 20 and 26.
bool WorldTransform::Then(const WorldTransform& b, WorldTransform& result) const {
  const double m11 = double{eM11} * b.eM11 + double{eM12} * b.eM21;
  const double m12 = double{eM11} * b.eM12 + double{eM12} * b.eM22;
  const double m21 = double{eM21} * b.eM11 + double{eM22} * b.eM21;
  const double m22 = double{eM21} * b.eM12 + double{eM22} * b.eM22;
  const double dx = double{eDx} * b.eM11 + double{eDy} * b.eM21 + b.eDx;
  const double dy = double{eDx} * b.eM12 + double{eDy} * b.eM22 + b.eDy;
  for (double v : {m11, m12, m21, m22, dx, dy})
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
  WorldTransform c;
  c.eM11 = static_cast<float>(m11), c.eM12 = static_cast<float>(m12), c.eM21 = static_cast<float>(m21);
  c.eM22 = static_cast<float>(m22), c.eDx = static_cast<float>(dx), c.eDy = static_cast<float>(dy);
  // Narrowing can flatten a map: a product of 1e-60 fits a double but becomes 0 as a float.
  if (!c.Usable()) return false;
  // Written last, so the result may be one of the two operands, as ModifyWorldTransform passes it.
  result = c;
  return true;
}

bool WorldTransform::Usable() const {
  for (float v : {eM11, eM12, eM21, eM22, eDx, eDy})
    if (!std::isfinite(v)) return false;
  // In float the product of two scales of 1e-30 would vanish, and a usable map would count as
  // flat.
  const double determinant = double{eM11} * eM22 - double{eM12} * eM21;
  return determinant != 0 && std::isfinite(determinant);
}

bool EmfReader::ReadEmfRecordHeader() {
  RecordPosition = Input.Position();
  if (!Input.Has(8)) return false;
  RecordType = Input.LE32();
  RecordBytes = Input.LE32();
  return RecordBytes > 2;
}

void EmfReader::ReportHeader(int result) {
  if (MessageOut == nullptr) return;
  progress.ProgressEnd();
  if (result == -4)
    PutMessageText(MessageOut, _("\nError: EMF header has no \" EMF\" signature."));
  else
    PutMessage(MessageOut, _("\nError: EMF header record is missing or too short (%d)."), result);
}

int EmfReader::ParseEmf() {
  if (!ReadEmfRecordHeader()) return -1;
  ObjectPosition = static_cast<u32>(RecordPosition);
  if (RecordType != 1 || RecordBytes < HeaderBytes) return -2;
  if (!Input.Has(HeaderBytes - 8)) return -3;
  ByteView header = Input.Sub(RecordPosition, HeaderBytes);
  header.Seek(40);
  if (header.LE32() != EmfSignature) return -4;
  // The stated size counts here, since a header may be longer than the 88 bytes checked.
  RecordsStart = RecordPosition + RecordBytes;
  VectorList objects;
  const OutputCodePageScope plainText(NoOutputCodePage);
  if (StreamDrawing)
    WalkRecordsStreaming(objects);
  else
    WalkRecords(objects);
  const float scale = MapModeScale(State.MapMode) * 25.4f / 71.0f;
  FinishVectorPicture(objects, MapModeScale(State.MapMode), scale, true);
  return 0;
}

void EmfReader::WalkRecords(VectorList& objects) {
  UnicodeTable = GetCharsetConverter("unicodeTOinternal");
  u64 position = RecordsStart;
  while (position < Input.Size() && Input.Seek(position) && ReadEmfRecordHeader()) {
    // A record that runs past the file ends the picture: what it claims to hold is not there.
    if (RecordPosition + RecordBytes > Input.Size()) {
      ReportCutRecord(RecordPosition);
      break;
    }
    // A smaller size would place the next record inside this one's type and size.
    if (RecordBytes < 8) break;
    ObjectPosition = static_cast<u32>(RecordPosition);
    ForgetBehind(RecordPosition);
    // Cleared so that a record is not logged or counted under the text of the one before.
    ObjectDescription[0] = '\0';
    DispatchRecord(objects);
    PassOn(objects);
    if (ObjectDescription[0] == '!') ++ThisRun().IgnoredObjectCount;
    if (LogStream != nullptr) {
      std::fprintf(LogStream, "\n%*s{EMF func:%3Xh; size:%4lu; pos:%lXh}", 2 * NestingDepth, "", RecordType,
                   static_cast<unsigned long>(RecordBytes), static_cast<unsigned long>(RecordPosition));
      if (ObjectDescription[0] != '\0') std::fprintf(LogStream, " %s", ObjectDescription);
    }
    // Taken from the stated size, not from where the handler stopped, so unread parameters are
    // skipped.
    position = RecordPosition + RecordBytes;
    // Whatever follows the end record is not part of the picture.
    if (RecordType == 14) break;
  }
}

std::unique_ptr<MetafileReaderBase> EmfReader::FreshReader() const {
  return std::unique_ptr<MetafileReaderBase>(new (std::nothrow) EmfReader);
}

void EmfReader::DispatchRecord(VectorList& objects) {
  const Record* row = FindEmfRecord(RecordType);
  // Type 69, for example, has no row and is described as !Unknown#45h.
  if (row == nullptr) {
    SetDescription("!Unknown#%Xh", RecordType);
    return;
  }
  if (row->handler == nullptr) {
    SetDescription("%s", row->name);
    if (row->note) UnimplementedNote(*this, row->name + 1, "WMF");
    return;
  }
  if (RecordBytes < row->minimum) {
    SetDescription("!%s", row->name);
    return;
  }
  ByteView record = Input.Sub(RecordPosition, RecordBytes);
  // Handlers start reading behind the type and size; offsets stored in a record still count from
  // its first byte.
  record.Seek(8);
  (this->*row->handler)(objects, record);
}

int EmfReader::FirstPassEmf() {
  if (Setting().Verbosity > 0) std::fputs(_("Opening Windows Enhanced MetaFile:"), ThisRun().ConsoleStream);
  // Set before ParseEmf, which picks the kind of walk by it.
  StreamDrawing = ImageOnly == 0;
  const int parsed = ParseEmf();
  if (parsed < 0) {
    ReportHeader(parsed);
    ContentLeftOut = true;
    return parsed;
  }
  return WritePictureFigure();
}

ImageObj LoadEmfImage(const char* fileName) {
  ImageObj result;
  if (fileName == nullptr) return result;
  auto reader = std::make_unique<EmfReader>();
  if (!reader->InputBytes.OpenRegular(fileName)) return result;
  reader->Input = reader->InputBytes.View();
  reader->MessageOut = stderr;
  reader->ParseEmf();
  result.InitCopy(reader->Picture, true);
  return result;
}

std::unique_ptr<DocumentReader> CreateEmfReader(const FormatInfo&) { return std::make_unique<EmfReader>(); }
