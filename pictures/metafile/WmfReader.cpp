/*
 * Turns a Windows metafile into a picture, for a whole-document conversion or for an image loaded
 * by file name. The entry points get past the optional placeable header and leave the input at the
 * standard header for ParseWmf. The walk then takes one record at a time: ReadWmfRecordHeader sets
 * RecordWords, RecordFunction and ParamPosition, and dispatch, size check and trace all rely on
 * these three. Handlers add vector objects to the list and rasters to the Picture chain, in
 * logical units. FinishWmfPicture runs last, because it needs the final window and drawing box to
 * flip and scale everything.
 */
#include "pictures/metafile/WmfReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "core/FeatureHandlers.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "images/ImageFormats.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/VectorObject.h"
#include "pictures/PictureChecks.h"
#include "pictures/metafile/EmfReader.h"

namespace {

constexpr u32 PlaceableKey = 0x9AC6CDD7;
// Key 4 bytes, six words 12, reserved 4 and checksum 2 make 22.
constexpr u64 PlaceableHeaderBytes = 22;
constexpr u64 MetafileHeaderBytes = 18;
// The trace shows this many parameter words of a record not converted.
constexpr u32 TraceWordLimit = 102;

bool SamePalette(const APalette* a, const APalette* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->GetSize() != b->GetSize() || a->GetPlanes() != b->GetPlanes()) return false;
  // A size whose byte count cannot be computed makes the palettes differ, so memcmp is not run on
  // a doubtful length.
  const std::optional<u64> bytes = RowByteCount(a->GetSize(), a->GetPlanes());
  return bytes && (*bytes == 0 || std::memcmp(a->Data, b->Data, *bytes) == 0);
}

// The next image continues the raster of this one: same column, width, row and palette, and it starts
// where this one ends on the downward axis.
bool ContinuesBand(const ImageObj& strip, const ImageObj& next) {
  // The caller has checked the strip itself, whose Raster must not be null. Rotated, upside-down
  // and vector images end the run.
  if (next.Raster == nullptr || next.VecImage != nullptr || next.Angle != 0 || next.Height <= 0) return false;
  const Raster2DBase& a = *strip.Raster;
  const Raster2DBase& b = *next.Raster;
  // The floats are compared exactly: after a strip at y 0 with height 100 only an image at y 100
  // continues it, and the smallest gap or overlap keeps the two apart.
  return next.x == strip.x && next.Width == strip.Width && next.y == strip.y + strip.Height &&
         a.GetSize() == b.GetSize() && a.GetPlanes() == b.GetPlanes() && a.Channels() == b.Channels() &&
         SamePalette(strip.Palette, next.Palette);
}

// An empty raster of the kind of the model, with height rows.
Raster2DBase* RasterLike(const Raster2DBase& model, u32 height) {
  const int planes = model.GetPlanes();
  // Three-channel rasters pass bits per channel: 24 planes give 8, while 16 planes cannot be
  // divided evenly and are taken as 5. Another channel count gives null, and the strips then stay
  // as they are.
  switch (model.Channels()) {
    case 1: return MakeRaster2D(model.GetSize(), height, planes);
    case 3: return MakeRgbRaster2D(model.GetSize(), height, planes == 16 ? 5 : planes / 3);
    case 4: return MakeRgbaRaster2D(model.GetSize(), height, planes / 4);
    default: return nullptr;
  }
}

// Printer drivers send a large bitmap as strips, each its own bitmap record: consecutive strips of one
// bitmap become one raster again, so the figure holds one image without seams. Each row is copied once.
void MergeBandedStrips(ImageObj& chain) {
  for (ImageObj* first = &chain; first != nullptr; first = first->Next) {
    if (first->Raster == nullptr || first->VecImage != nullptr || first->Angle != 0 || first->Height <= 0) continue;
    // Summed in 64 bits, so that many strips cannot wrap the count before it is compared with the
    // 32-bit row limit below.
    u64 rows = first->Raster->RowCount();
    ImageObj* last = first;
    while (last->Next != nullptr && ContinuesBand(*last, *last->Next)) {
      last = last->Next;
      rows += last->Raster->RowCount();
    }
    if (last == first || rows > 0xFFFFFFFFu) continue;
    Raster2DBase* merged = RasterLike(*first->Raster, static_cast<u32>(rows));
    // The copy below trusts the row count, so a raster that is missing or has fewer rows than
    // asked for is dropped and the strips remain separate.
    if (merged == nullptr || merged->RowCount() != rows) {
      delete merged;
      continue;
    }
    const std::size_t rowBytes = RowByteCount(merged->GetSize(), merged->GetPlanes()).value_or(0);
    u32 row = 0;
    // The loop ends behind the copy, not in its condition, because the last strip belongs to the
    // run too.
    for (ImageObj* strip = first;; strip = strip->Next) {
      for (u32 y = 0; y < strip->Raster->RowCount(); ++y)
        std::memcpy(merged->GetRowData(row++), strip->Raster->GetRowData(y), rowBytes);
      if (strip == last) break;
    }
    // Taken from the edges while the last strip still exists: strips at y 0 with height 100 and y
    // 100 with height 60 give 100 + 60 - 0 = 160.
    first->Height = last->y + last->Height - first->y;
    first->AttachRaster(merged);
    // The strips after the first go; the first holds them all now.
    ImageObj* rest = first->Next;
    first->Next = last->Next;
    // The last strip is cut loose before the deletion, so that the images behind the run, which
    // now hang on the first, are not reached through it.
    last->Next = nullptr;
    delete rest;
  }
}

}  // namespace

// Reads size and function of the record at the input position. False means there is no usable
// record here, and WalkRecords then moves on by 4 bytes; with fewer than 4 left that step also
// ends the walk.
bool WmfReader::ReadWmfRecordHeader() {
  if (!Input.Has(4)) {
    Input.Seek(Input.Size());
    return false;
  }
  RecordWords = Input.LE32();
  // Size and function alone take 3 words. Refusing less here keeps the unsigned RecordWords - 3 in
  // the size check and the trace from wrapping.
  if (Input.AtEnd() || RecordWords <= 2) return false;
  // A size whose high word is damaged runs past the file while its low word fits.
  if (2 * u64{RecordWords} > Input.Remaining() + 4 && RecordWords > 0xFFFF && (RecordWords & 0xFFFF) > 2 &&
      2 * u64{RecordWords & 0xFFFF} <= Input.Remaining() + 4)
    RecordWords &= 0xFFFF;
  RecordFunction = Input.LE16();
  ParamPosition = Input.Position();
  return !Input.Failed() || Input.Position() == ParamPosition;
}

bool WmfReader::CheckWmfRecordSize(u32 words) {
  // The argument counts parameter words without the 3 of the record header: a handler that needs 4
  // asks for 4, and the record must have 7, the number the message shows.
  if (RecordWords - 3 >= words) return true;
  if (MessageOut != nullptr && ShowMessageOfKind(N_("WMF record is too small"))) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nError: WMF record %X size %d is too small, expected %u!"),
               static_cast<unsigned>(ParamPosition), static_cast<int>(RecordWords), words + 3);
  }
  return false;
}

void WmfReader::ReportCorruptWmfObject(const char* name) {
  // Counted before the early return, so the total is right even when no message is written.
  ++ThisRun().CorruptedObjectCount;
  if (MessageOut == nullptr || !ShowMessageOfKind(N_("corrupted wmf object"))) return;
  progress.ProgressEnd();
  PutMessage(MessageOut, _("\nError: corrupted wmf object: \"%s\"."), name);
}

// Finds the table row for RecordFunction and runs its handler. Where there is none, the row's name
// becomes the description, which WalkRecords later uses to count and trace the record.
void WmfReader::DispatchRecord(VectorList& objects) {
  if (RecordFunction == 0) {
    Describe("WMF End");
    return;
  }
  const Record* row = FindWmfRecord(RecordFunction);
  if (row == nullptr) {
    FormatString(ObjectDescription, sizeof ObjectDescription, "!Unknown#%X", RecordFunction);
    return;
  }
  if (row->handler != nullptr) {
    // Handlers read their parameters from the current position, so it is set anew here.
    Input.Seek(ParamPosition);
    (this->*row->handler)(objects);
    return;
  }
  FormatString(ObjectDescription, sizeof ObjectDescription, "%s", row->name);
  // The note leaves out the first character of the name, the place of the '!' mark.
  if (row->note) UnimplementedNote(*this, row->name + 1, "WMF");
}

// Moves the input position when it dumps parameters; WalkRecords allows for this by seeking at the
// start of every round.
void WmfReader::TraceRecord(u64 recordStart) {
  std::fprintf(LogStream, "\n%*s{WMF function:%3Xh; size:%4lu; pos:%lXh}", 2 * NestingDepth, "", RecordFunction,
               static_cast<unsigned long>(2 * u64{RecordWords}), static_cast<unsigned long>(recordStart));
  if (ObjectDescription[0] == '\0') return;
  std::fprintf(LogStream, " %s", ObjectDescription);
  if (ObjectDescription[0] != '!') return;
  Input.Seek(ParamPosition);
  std::fputc('{', LogStream);
  for (u32 i = 0; i < RecordWords - 3 && Input.Has(2); ++i) {
    if (i >= TraceWordLimit) {
      std::fputs(" ... ", LogStream);
      break;
    }
    const u16 word = Input.LE16();
    // Low byte first restores the order in the file: the word 0x4241 at the start prints as
    // 41(A),42(B).
    for (int half = 0; half < 2; ++half) {
      const u8 byte = static_cast<u8>(half == 0 ? word : word >> 8);
      std::fprintf(LogStream, i == 0 && half == 0 ? "%X" : ",%X", byte);
      if (byte > 31 && byte < 127) std::fprintf(LogStream, "(%c)", byte);
    }
  }
  std::fputc('}', LogStream);
}

// Expects the input at the standard header, which need not be the start of the file. Returns -1
// when the header is cut short or has the wrong size, with the picture left unbuilt, otherwise 0.
int WmfReader::ParseWmf() {
  if (!Input.Has(MetafileHeaderBytes)) {
    ReportCutHeader();
    return -1;
  }
  const u64 headerStart = Input.Position();
  Input.Skip(2);
  const u16 headerWords = Input.LE16();
  if (headerWords != 9) {
    ContentLeftOut = true;
    if (MessageOut != nullptr) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: Invalid WMF header size %u, expected size=9!"), headerWords);
    }
    return -1;
  }
  RecordsStart = headerStart + MetafileHeaderBytes;
  VectorList objects;
  // Stays in force until the return, so it covers both the walk and the finishing of the picture.
  const OutputCodePageScope plainText(NoOutputCodePage);
  if (StreamDrawing)
    WalkRecordsStreaming(objects);
  else
    WalkRecords(objects);
  FinishWmfPicture(objects);
  return 0;
}

// The position grows in every round, by 4 bytes or by a record of at least 6, so damaged sizes
// cannot keep the walk in place.
void WmfReader::WalkRecords(VectorList& objects) {
  u64 position = RecordsStart;
  while (position < Input.Size()) {
    Input.Seek(position);
    ObjectPosition = static_cast<u32>(position);
    ForgetBehind(position);
    if (!ReadWmfRecordHeader()) {
      // A size of 2 or less: the next record is looked for behind the size.
      position += 4;
      continue;
    }
    const u64 next = position + 2 * u64{RecordWords};
    // A record that runs past the file ends the picture: whatever it claims to hold is not there.
    if (next > Input.Size()) {
      ReportCutRecord(position);
      break;
    }
    // Cleared for each record: a handler that sets no description leaves it empty, and the record
    // is counted as ignored below.
    ObjectDescription[0] = '\0';
    DispatchRecord(objects);
    PassOn(objects);
    if (ObjectDescription[0] == '!' || ObjectDescription[0] == '\0') ++ThisRun().IgnoredObjectCount;
    if (LogStream != nullptr) TraceRecord(position);
    position = next;
    // Tested after the trace, so the end record is still described and logged; bytes behind it are
    // not read.
    if (RecordFunction == 0) break;
  }
}

std::unique_ptr<MetafileReaderBase> WmfReader::FreshReader() const {
  // Without memory the result is null instead of an exception from new.
  return std::unique_ptr<MetafileReaderBase>(new (std::nothrow) WmfReader);
}

void WmfReader::FinishWmfPicture(VectorList& objects) {
  // On an upward window the strips would have to be stacked the other way.
  if (WindowExtY >= 0) MergeBandedStrips(Picture);
  // 25.4 / 71 turns points of 1/71 inch into millimetres, about 0.358 mm each.
  const float scale = Factor() * 25.4f / 71.0f;
  // The sum of both edges, not their half: y becomes mid - y, which swaps top and bottom of the
  // box. In a box from 10 to 110 an image at y 20 with height 30 gets its bottom edge at 120 - 50
  // = 70.
  const double mid = DrawingBox.MinY + DrawingBox.MaxY;
  for (ImageObj* image = &Picture; image != nullptr; image = image->Next) {
    if (image->Raster == nullptr) continue;
    if (image->Height < 0) {
      image->Height = -image->Height;
      FlipRowsVertical(image->Raster);
    }
    if (image->Width < 0) {
      // x moves to the left edge before the sign is dropped: x 50 with width -20 becomes x 30 with
      // width 20.
      image->x += image->Width;
      image->Width = -image->Width;
      MirrorRows(image->Raster);
    }
    // y is the top edge on the metafile's downward axis; the placement wants the bottom edge on the
    // upward one (the same number when the window already points up).
    if (WindowExtY >= 0) image->y = static_cast<float>(mid - (image->y + image->Height));
    // Scaling comes after the flip, because mid is still in logical units.
    image->Width *= scale;
    image->Height *= scale;
    image->x *= scale;
    image->y *= scale;
  }
  if (WindowSettings == 1 && WindowExtX != 0 && WindowExtY != 0) {
    const double x0 = WindowOrgX, x1 = x0 + WindowExtX, y0 = WindowOrgY, y1 = y0 + WindowExtY;
    // Extents may be negative, so the ends are sorted: origin 100 with extent -100 gives 0 to 100.
    Frame.MinX = std::min(x0, x1);
    Frame.MaxX = std::max(x0, x1);
    Frame.MinY = std::min(y0, y1);
    Frame.MaxY = std::max(y0, y1);
  }
  // The flip condition is the same as for the rasters above; if the two differed, images and
  // vector objects would no longer line up.
  FinishVectorPicture(objects, Factor(), scale, WindowExtY >= 0);
}

int WmfReader::FirstPassWmf() {
  if (Setting().Verbosity > 0) std::fputs(_("Opening Windows MetaFile:"), ThisRun().ConsoleStream);
  // Must be set before ParseWmf, which chooses the walk by it. An image-only request keeps the
  // objects in the list.
  StreamDrawing = ImageOnly == 0;
  ParseWmf();
  return WritePictureFigure();
}

void WmfReader::ReportCutHeader() {
  ContentLeftOut = true;
  if (MessageOut == nullptr) return;
  progress.ProgressEnd();
  PutMessageText(MessageOut, _("\nError: WMF header is cut short."));
}

// Returns -1 for a header cut short and -2 for a wrong key, otherwise the result of the ordinary
// conversion.
int WmfPlaceableReader::FirstPassWmfPlaceable() {
  if (!Input.Has(PlaceableHeaderBytes)) {
    ReportCutHeader();
    return -1;
  }
  const u32 key = Input.LE32();
  if (key != PlaceableKey) return -2;
  u32 sum = key;
  for (int i = 0; i < 6; ++i) sum ^= Input.LE16();  // handle, left, top, right, bottom, units per inch
  sum ^= Input.LE32();                              // reserved
  // The checksum is the XOR of the ten words before it. The 32-bit fields are mixed in whole and
  // folded at the end; the key alone folds to 0x9AC6 ^ 0xCDD7 = 0x5711.
  const u16 computed = static_cast<u16>(sum ^ (sum >> 16));
  const u16 stored = Input.LE16();
  // A mismatch is only a warning. Reading the stored word has already brought the input to the
  // standard header, so the conversion goes on.
  if (stored != computed && MessageOut != nullptr) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nWarning: Invalid WMF CRC %X, expected %X."), stored, computed);
  }
  return FirstPassWmf();
}

// Gives an empty image for a null name or a file that cannot be opened. StreamDrawing stays off,
// since a streamed drawing would need this reader after it is gone.
ImageObj LoadWmfImage(const char* fileName) {
  ImageObj result;
  if (fileName == nullptr) return result;
  auto reader = std::make_unique<WmfReader>();
  if (!reader->InputBytes.OpenRegular(fileName)) return result;
  reader->Input = reader->InputBytes.View();
  reader->MessageOut = stderr;
  // The key has already been consumed, so 18 more bytes are required. Otherwise the input goes
  // back to 0 and is read as a plain metafile; the checksum is not looked at here.
  if (reader->Input.Has(4) && reader->Input.LE32() == PlaceableKey && reader->Input.Has(PlaceableHeaderBytes - 4))
    reader->Input.Seek(PlaceableHeaderBytes);
  else
    reader->Input.Seek(0);
  reader->ParseWmf();
  // The picture belongs to the reader, so it is copied out before the reader is destroyed on
  // return.
  result.InitCopy(reader->Picture, true);
  return result;
}

const char* WmfEscapeName(u16 number) {
  struct Name {
    u16 number;
    const char* name;
  };
  static constexpr Name names[] = {
      {1, "NEWFRAME"},
      {2, "ABORTDOC"},
      {3, "NEXTBAND"},
      {4, "SETCOLORTABLE"},
      {5, "GETCOLORTABLE"},
      {6, "FLUSHOUT"},
      {7, "DRAFTMODE"},
      {8, "QUERYESCSUPPORT"},
      {9, "SETABORTPROC"},
      {10, "STARTDOC"},
      {11, "ENDDOC"},
      {12, "GETPHYSPAGESIZE"},
      {13, "GETPRINTINGOFFSET"},
      {14, "GETSCALINGFACTOR"},
      {15, "META_ESCAPE_ENHANCED_METAFILE"},
      {16, "SETPENWIDTH"},
      {17, "SETCOPYCOUNT"},
      {18, "SETPAPERSOURCE"},
      {19, "PASSTHROUGH"},
      {20, "GETTECHNOLOGY"},
      {21, "SETLINECAP"},
      {22, "SETLINEJOIN"},
      {23, "SETMITERLIMIT"},
      {24, "BANDINFO"},
      {25, "DRAWPATTERNRECT"},
      {26, "GETVECTORPENSIZE"},
      {27, "GETVECTORBRUSHSIZE"},
      {28, "ENABLEDUPLEX"},
      {29, "GETSETPAPERBINS"},
      {30, "GETSETPRINTORIENT"},
      {31, "ENUMPAPERBINS"},
      {32, "SETDIBSCALING"},
      {33, "EPSPRINTING"},
      {34, "ENUMPAPERMETRICS"},
      {35, "GETSETPAPERMETRICS"},
      {37, "POSTSCRIPT_DATA"},
      {38, "POSTSCRIPT_IGNORE"},
      {42, "GETDEVICEUNITS"},
      {256, "GETEXTENDEDTEXTMETRICS"},
      {258, "GETPAIRKERNTABLE"},
      {512, "EXTTEXTOUT"},
      {513, "GETFACENAME"},
      {514, "DOWNLOADFACE"},
      {2049, "METAFILE_DRIVER"},
      {3073, "QUERYDIBSUPPORT"},
      {4096, "BEGIN_PATH"},
      {4097, "CLIP_TO_PATH"},
      {4098, "END_PATH"},
      {4110, "OPEN_CHANNEL"},
      {4111, "DOWNLOADHEADER"},
      {4112, "CLOSE_CHANNEL"},
      {4115, "POSTSCRIPT_PASSTHROUGH"},
      {4116, "ENCAPSULATED_POSTSCRIPT"},
      {4117, "POSTSCRIPT_IDENTIFY"},
      {4118, "POSTSCRIPT_INJECTION"},
      {4119, "CHECKJPEGFORMAT"},
      {4120, "CHECKPNGFORMAT"},
      {4121, "GET_PS_FEATURESETTING"},
      {4122, "MXDC_ESCAPE"},
      {4568, "SPCLPASSTHROUGH2"},
  };
  // The numbers have gaps, so the table is searched instead of indexed. An unknown number gives an
  // empty string, not null.
  for (const Name& entry : names)
    if (entry.number == number) return entry.name;
  return "";
}

namespace {

std::unique_ptr<DocumentReader> CreateWmfReader(const FormatInfo&) { return std::make_unique<WmfReader>(); }
std::unique_ptr<DocumentReader> CreateWmfPlaceableReader(const FormatInfo&) { return std::make_unique<WmfPlaceableReader>(); }

}  // namespace

// The function-local statics are built on the first call and last until the program ends; further
// calls register nothing again. Documents have separate readers for plain and placeable files,
// while the one .WMF image loader handles both.
void RegisterMetafileReaders() {
  static ReaderRegistration wmf({"WMF", CheckMetafile, CreateWmfReader, MetafileOrder});
  static ReaderRegistration placeable({"WMFspecial", CheckMetafile, CreateWmfPlaceableReader, MetafileOrder});
  static ImageFormatHandler wmfImages(".WMF", LoadWmfImage, nullptr, nullptr, 0);
  static ReaderRegistration emf({"EMF", CheckMetafile, CreateEmfReader, MetafileOrder});
  static ImageFormatHandler emfImages(".EMF", LoadEmfImage, nullptr, nullptr, 0);
}
