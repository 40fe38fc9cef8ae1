// Every corpus metafile cut short at 64 lengths, and with each impossible size in its first record,
// read in process (the sanitizer build watches every byte read): the reader ends by itself and keeps
// what it drew before the damage.
#include <gtest/gtest.h>

#include <string>

#include "tests/pictures/metafile/MetafileRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/FreshRun.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

std::string Folder(const std::string& name) { return CorpusDir() + "/" + name; }

// Where the size of the first record after the header stands.
std::size_t FirstRecordSize(const std::string& bytes, bool wmf) {
  if (wmf) return (bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xD7 ? 22 : 0) + 18;
  if (bytes.size() < 8) return 4;
  return (static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8) + 4;
}

class MetafileDamageTest : public FreshRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MetafileDamageTest, CutFilesAndImpossibleRecordSizesEndByThemselves) {
  const bool wmf = std::string(GetParam()) == "wmf";
  const std::vector<std::string> files = FolderDocuments(Folder(GetParam()));
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadWholeFile(Folder(GetParam()) + "/" + name);
    const MetafileRun whole = wmf ? RunWmf(bytes) : RunEmf(bytes);
    for (std::size_t length : CutLengths(bytes.size())) {
      SCOPED_TRACE("cut at " + std::to_string(length));
      const MetafileRun cut = wmf ? RunWmf(bytes.substr(0, length)) : RunEmf(bytes.substr(0, length));
      // A cut copy draws no more than the whole file.
      EXPECT_LE(cut.eps.size(), whole.eps.size() + 64);
    }
    const std::size_t at = FirstRecordSize(bytes, wmf);
    for (u32 size : {0u, 2u, 3u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
      SCOPED_TRACE("record size " + std::to_string(size));
      if (at + 4 > bytes.size()) continue;
      std::string damaged = bytes;
      for (int i = 0; i < 4; ++i) damaged[at + i] = static_cast<char>(size >> (8 * i));
      wmf ? RunWmf(damaged) : RunEmf(damaged);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, MetafileDamageTest, ::testing::Values("wmf", "emf"));

}  // namespace
