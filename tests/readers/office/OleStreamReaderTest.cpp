// The reader "OLE Stream" on archives of the tests' writer: a "WordDocument" stream that detection
// does not know goes to the reader "WORD" as a Word 97 document, made with the open archive. A
// reader of the test's own stands in for the Word reader.
#include "readers/office/OleStreamReader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/RunState.h"
#include "readers/office/OleArchive.h"
#include "tests/support/ReaderConversion.h"
#include "tests/support/CompoundFileWriter.h"

namespace {

class StandInWordReader : public DocumentReader {
 public:
  // The version of the record the reader was made for, as the Word reader takes it, and the open
  // archive.
  StandInWordReader(u16 version, OleArchive& archive) : version_(version), archive_(&archive) {}
  int ConvertFirstPass() override {
    int error = 0;
    // The archive gives the document's other streams.
    const bool table = archive_ != nullptr && OleOpenDirByName(*archive_, "ObjectPool", &error).has_value();
    std::fprintf(TextStream, "word version %x, %llu bytes, object pool %s", version_,
                 static_cast<unsigned long long>(Input.Size()), table ? "reached" : "missing");
    FinishFirstPass();
    return 1;
  }

 private:
  u16 version_;
  OleArchive* archive_;
};

std::unique_ptr<DocumentReader> CreateStandIn(OleArchive& archive, const OleDirEntry&, const FormatInfo& record) {
  return std::make_unique<StandInWordReader>(record.version, archive);
}

TEST(OleStreamReaderTest, WordDocumentGoesToTheWordReaderWithTheArchive) {
  CompoundFileWriter file;
  file.Storage("ObjectPool");
  file.Stream("WordDocument", std::string(600, 'w'));
  file.Stream("Other", std::string(600, 'o'));
  OleStreamReader reader(CreateStandIn);
  const ReaderConverted out = ConvertWithReader(reader, file.Bytes());
  EXPECT_NE(out.latex.find("word version 800, 600 bytes, object pool reached"), std::string::npos) << out.latex;
  EXPECT_EQ(out.latex.find("word version", out.latex.find("word version") + 1), std::string::npos);
  // The log lists the root's entries.
  EXPECT_NE(out.log.find("DIR        0 00000000-00000000 00000000-00000000 'ObjectPool'"), std::string::npos);
  EXPECT_NE(out.log.find("FILE     600 00000000-00000000 00000000-00000000 'Other'"), std::string::npos);
}

}  // namespace
