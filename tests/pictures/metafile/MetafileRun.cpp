/*
 * Feeds a metafile held in memory to the WMF or EMF reader and gathers everything that comes out.
 * RunWmf and RunEmf hand their reader class and its parse method to the template Run, which sets
 * the reader up, parses, walks the picture chain and writes the EPS to a scratch directory to read
 * it back. The run counters outlive a reader, so their growth is kept, not their value.
 */
#include "tests/pictures/metafile/MetafileRun.h"

#include <cstdio>

#include "core/RunState.h"
#include "images/eps/EpsWriter.h"
#include "pictures/metafile/EmfReader.h"
#include "pictures/metafile/WmfReader.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFile.h"

namespace {

template <class Reader>
MetafileRun Run(const std::string& bytes, int (Reader::*parse)(), MetafileRunMode mode) {
  MetafileRun run;
  TempFile log, messages;
  const i32 corrupted = ThisRun().CorruptedObjectCount, ignored = ThisRun().IgnoredObjectCount;
  {
    Reader reader;
    reader.Input = ByteView(std::string_view(bytes));
    reader.LogStream = mode.traced ? log.get() : nullptr;
    reader.StreamDrawing = mode.streamed;
    reader.MessageOut = messages.get();
    run.parsed = (reader.*parse)();
    for (const ImageObj* image = &reader.Picture; image != nullptr && !image->IsEmpty(); image = image->Next) {
      ++run.images;
      run.placed.push_back({image->x, image->y, image->Width, image->Height, image->Raster != nullptr});
    }
    if (!reader.Picture.IsEmpty()) {
      ScratchDir dir;
      // A failed write leaves eps empty, just as an empty picture does.
      if (WriteImageEPS((dir / "pic.eps").c_str(), reader.Picture) == 0) run.eps = dir.Read("pic.eps");
    }
  }
  // The reader's scope has closed by now, so whatever its destruction logs or counts is included.
  run.log = log.Contents();
  run.messages = messages.Contents();
  run.corrupted = ThisRun().CorruptedObjectCount - corrupted;
  run.ignored = ThisRun().IgnoredObjectCount - ignored;
  return run;
}

}  // namespace

MetafileRun RunWmf(const std::string& bytes, MetafileRunMode mode) {
  // A placeable header is stepped over as the image loader does.
  struct Reader : WmfReader {
    int Parse() {
      // The second Has comes after the key's 4 bytes are read: 4 + 18 = 22, the offset sought
      // next.
      if (Input.Has(4) && Input.LE32() == 0x9AC6CDD7 && Input.Has(18))
        Input.Seek(22);
      else
        Input.Seek(0);
      return ParseWmf();
    }
  };
  return Run<Reader>(bytes, &Reader::Parse, mode);
}

MetafileRun RunEmf(const std::string& bytes, MetafileRunMode mode) {
  return Run<EmfReader>(bytes, &EmfReader::ParseEmf, mode);
}
