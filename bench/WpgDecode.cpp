// Decodes a WPG file the way a document's picture is decoded and writes it as an EPS figure:
//   wpg_decode IN.wpg OUT.eps
// The tool of bench/wpg.sh.
#include <cstdio>

#include "core/DocumentReader.h"
#include "core/Floats.h"
#include "images/eps/EpsWriter.h"
#include "pictures/wpg/WpgImage.h"
#include "readers/ReaderList.h"

namespace {
class PictureReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: wpg_decode IN.wpg OUT.eps\n", stderr);
    return 2;
  }
  RegisterAllReaders();
  FILE* input = std::fopen(argv[1], "rb");
  FILE* scratch = std::tmpfile();
  if (input == nullptr || scratch == nullptr) return 1;
  PictureReader reader;
  reader.BindFiles(input, scratch, scratch, nullptr, stderr);
  BoxDescriptor box;
  box.Embedded = BoxDataWpg6;
  box.DataLength = static_cast<u32>(reader.Input.Size());
  ImageObj image = ReadWpgImage(reader, argv[1], box, nullptr);
  const int written = WriteImageEPS(argv[2], image);
  std::fclose(input);
  std::fclose(scratch);
  return written == 0 ? 0 : 1;
}
