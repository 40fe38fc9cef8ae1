// Format detection on the real documents and pictures of the shared corpus: every file comes out as
// the format its folder names (or, where the checks cannot tell, as what they make of it), with the
// version that MANIFEST.tsv records. Damaged copies, cut at many lengths, must be detected safely.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "core/FormatDetection.h"
#include "core/RunState.h"
#include "readers/ReaderList.h"
#include "readers/office/OfficeChecks.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Corpus.h"
#include "utils/MappedInput.h"


namespace {

namespace fs = std::filesystem;

const char* const OleName = "OLE Stream (might be Word or encapsulated WP)";

struct Expected {
  const char* longName;
  const char* readerName;
};

// What each folder's files are detected as. The picture formats without a reader have no check,
// so they are of unknown type.
const std::map<std::string, Expected> FolderFormats = {
    {"wp4", {"Word Perfect", "WP4.x"}},
    {"wp5", {"WordPerfect Document", "WP5.x"}},
    {"wp6", {"WordPerfect Document", "WP6.x"}},
    {"wpg", {"WordPerfect Graphics file", "WPG"}},
    {"wmf", {"Windows Metafile", "WMF"}},  // "WMFspecial" for the placeable ones, see below
    {"emf", {"Enhanced Metafile", "EMF"}},
    {"svg", {"SVG", "SVG"}},
    {"bmp", {"BMP image", "BMP"}},
    {"png", {"PNG image", "PNG"}},
    {"rtf", {"RTF", "RTF"}},
    {"html", {"HTML", "HTML"}},
    {"doc-word6-95", {OleName, "OLE Stream"}},
    {"doc-word97-2003", {OleName, "OLE Stream"}},
    {"ole2", {OleName, "OLE Stream"}},
    {"mtef", {OleName, "OLE Stream"}},  // the equation data inside is checked separately
    {"doc-word2", {"Microsoft Word", "WORD"}},
    {"gif", {"Unknown type", ""}},
    {"jpeg", {"Unknown type", ""}},
    {"pcx", {"Unknown type", ""}},
    {"tga", {"Unknown type", ""}},
    {"tiff", {"Unknown type", ""}},
    {"xpm", {"Unknown type", ""}},
    {"pnm", {"Unknown type", ""}},
};

// Files that are not what their folder says, as far as the first bytes show.
const std::map<std::string, Expected> FileFormats = {
    {"utf16/tika-test-utf16le.xml", {"Unicode Text", "UNICODE"}},
    {"utf16/tika-test-utf16be.xml", {"Unicode High Endian Text", "HIENDUNICODE"}},
};

struct ManifestRow {
  std::string file;         // relative to the corpus, "folder/name"
  std::string description;  // detected_format_version
};

u32 Le32At(const std::string& bytes, std::size_t at) {
  u32 value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
unsigned Le16At(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Just enough of the compound file format to take one stream out of a small file: sectors found
// through the first 109 entries of the sector table index, small streams through the mini stream.
// Nothing (no value) for anything it does not understand.
std::optional<std::string> CompoundFileStream(const std::string& file, const std::string& wanted) {
  constexpr u32 EndOfChain = 0xFFFFFFFE;
  if (file.size() < 512 || file.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return std::nullopt;
  const std::size_t sectorSize = std::size_t{1} << Le16At(file, 0x1E);
  const std::size_t miniSize = std::size_t{1} << Le16At(file, 0x20);
  if (sectorSize > 65536 || miniSize > sectorSize) return std::nullopt;
  auto sector = [&](u32 n) -> std::optional<std::string> {
    std::size_t at = (std::size_t{n} + 1) * sectorSize;
    if (at + sectorSize > file.size()) return std::nullopt;
    return file.substr(at, sectorSize);
  };
  std::vector<u32> fat;
  for (int i = 0; i < 109; ++i) {
    u32 n = Le32At(file, 0x4C + 4 * i);
    if (n >= 0xFFFFFFFA) continue;
    auto s = sector(n);
    if (!s) return std::nullopt;
    for (std::size_t j = 0; j < sectorSize; j += 4) fat.push_back(Le32At(*s, j));
  }
  auto chain = [&](u32 start) -> std::optional<std::string> {
    std::string data;
    for (u32 n = start, steps = 0; n != EndOfChain; n = fat[n], ++steps) {
      if (n >= fat.size() || steps > fat.size()) return std::nullopt;
      auto s = sector(n);
      if (!s) return std::nullopt;
      data += *s;
    }
    return data;
  };
  auto directory = chain(Le32At(file, 0x30));
  if (!directory || directory->size() < 128) return std::nullopt;
  auto miniStream = chain(Le32At(*directory, 116));
  auto miniFatBytes = chain(Le32At(file, 0x3C));
  for (std::size_t at = 0; at + 128 <= directory->size(); at += 128) {
    unsigned nameBytes = Le16At(*directory, at + 64);
    std::string name;
    for (unsigned i = 0; i + 2 < nameBytes && i < 64; i += 2) name += (*directory)[at + i];
    if (name != wanted || (*directory)[at + 66] != 2) continue;
    u32 start = Le32At(*directory, at + 116);
    std::size_t size = Le32At(*directory, at + 120);
    std::string data;
    if (size >= Le32At(file, 0x38)) {
      auto big = chain(start);
      if (!big) return std::nullopt;
      data = *big;
    } else {
      if (!miniStream || !miniFatBytes) return std::nullopt;
      for (u32 n = start, steps = 0; n != EndOfChain; n = Le32At(*miniFatBytes, 4 * std::size_t{n}), ++steps) {
        if ((n + 1) * miniSize > miniStream->size() || 4 * (std::size_t{n} + 1) > miniFatBytes->size() || steps > 65536)
          return std::nullopt;
        data += miniStream->substr(n * miniSize, miniSize);
      }
    }
    if (data.size() < size) return std::nullopt;
    return data.substr(0, size);
  }
  return std::nullopt;
}

class CorpusDetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllReaders();
    savedMessages_ = ThisRun().MessageStream;
    ThisRun().MessageStream = nullptr;  // ties and WordPerfect warnings are not what these tests look at
    corpus_ = CorpusDir();
    if (corpus_.empty() || !fs::is_directory(corpus_)) GTEST_SKIP() << "no corpus at \"" << corpus_.string() << "\"";
    std::ifstream manifest(corpus_ / "MANIFEST.tsv");
    ASSERT_TRUE(manifest) << "the corpus has no MANIFEST.tsv";
    std::string line;
    std::getline(manifest, line);  // the column names
    while (std::getline(manifest, line)) {
      std::istringstream fields(line);
      ManifestRow row;
      std::string source, path, commit, licence;
      std::getline(fields, row.file, '\t');
      std::getline(fields, source, '\t');
      std::getline(fields, path, '\t');
      std::getline(fields, commit, '\t');
      std::getline(fields, licence, '\t');
      std::getline(fields, row.description, '\t');
      if (!row.file.empty()) rows_.push_back(row);
    }
    ASSERT_FALSE(rows_.empty());
  }
  void TearDown() override { ThisRun().MessageStream = savedMessages_; }

  static std::string Folder(const std::string& file) { return file.substr(0, file.find('/')); }

  fs::path corpus_;
  std::vector<ManifestRow> rows_;
  FILE* savedMessages_ = nullptr;
};

// The version that the manifest records for a file, major << 8 | minor, when it records one.
std::optional<u16> ManifestVersion(const std::string& folder, const std::string& description) {
  std::smatch m;
  auto version = [&](int major, int minor) { return static_cast<u16>((major << 8) | minor); };
  if (folder == "wp5" && std::regex_search(description, m, std::regex(R"(^WordPerfect (\d+)\.(\d+);)")))
    return version(std::stoi(m[1]), std::stoi(m[2]));
  if (folder == "wp6" && std::regex_search(description, m, std::regex(R"((\d+)\.(\d+) by the header)")))
    return version(std::stoi(m[1]), std::stoi(m[2]));
  if (folder == "wpg" && std::regex_search(description, m, std::regex(R"(WPG level (\d+))")))
    return version(std::stoi(m[1]), 0);
  if (folder == "wp4" && description.starts_with("WordPerfect 4.x")) return version(4, 0);
  if (folder == "doc-word2") return version(2, 0);
  return std::nullopt;
}

TEST_F(CorpusDetectionTest, EveryFileIsDetectedAsItsFormat) {
  for (const ManifestRow& row : rows_) {
    SCOPED_TRACE(row.file);
    std::string folder = Folder(row.file);
    Expected expected{};
    if (auto file = FileFormats.find(row.file); file != FileFormats.end()) {
      expected = file->second;
    } else if (auto format = FolderFormats.find(folder); format != FolderFormats.end()) {
      expected = format->second;
      if (folder == "wmf" && row.description.starts_with("WMF placeable")) expected.readerName = "WMFspecial";
    } else {
      ADD_FAILURE() << "no expectation for the folder " << folder;
      continue;
    }

    MappedInput file;
    ASSERT_TRUE(file.Open((corpus_ / row.file).c_str()));
    ByteView input = file.View();
    FormatInfo record;
    // Detection gives back the pages it searched through; what it finds stays the same.
    int detected = DetectFormat(input, &record, &file);
    const u64 position = input.Position();

    EXPECT_STREQ(record.longName, expected.longName);
    EXPECT_STREQ(record.readerName, expected.readerName);
    EXPECT_EQ(detected, *expected.readerName != '\0' ? 1 : 0);
    if (auto version = ManifestVersion(folder, row.description)) {
      EXPECT_EQ(record.version, *version);
    }
    // WordPerfect documents start where the manifest's reading of the header says.
    std::smatch m;
    if (std::regex_search(row.description, m, std::regex(R"(docoff=(\d+))")) && folder != "wpg") {
      EXPECT_EQ(record.documentStart, std::stoul(m[1]));
      EXPECT_EQ(position, std::stoul(m[1]));
    } else if (detected == 1) {
      EXPECT_EQ(record.documentStart, 0U);
      EXPECT_EQ(position, 0U);
    }
  }
}

TEST_F(CorpusDetectionTest, WordStreamsAreNamedByTheirBlock) {
  // The "WordDocument" stream is what the OLE reader names by its file information block: Word 6
  // and Word 95 streams by nFib (101; 103 and 104), Word 97 streams by their identifier. Alone, the
  // stream is no document.
  int word97 = 0;
  for (const ManifestRow& row : rows_) {
    const std::string folder = Folder(row.file);
    if (folder != "doc-word6-95" && folder != "doc-word97-2003") continue;
    SCOPED_TRACE(row.file);
    std::optional<std::string> stream = CompoundFileStream(ReadWholeFile(corpus_ / row.file), "WordDocument");
    ASSERT_TRUE(stream.has_value()) << "no WordDocument stream";
    ByteView input(*stream);
    FormatInfo record;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(row.description, m, std::regex(R"(\(nFib (\d+)\))")));
    const int nFib = std::stoi(m[1]);
    const bool word6 = nFib == 101 || nFib == 104;
    word97 += word6 ? 0 : 1;
    EXPECT_EQ(CheckWordStream(input, &record), word6 ? (nFib == 101 ? 6 : 7) : 8);
    EXPECT_STREQ(record.readerName, "WORD");
    EXPECT_EQ(record.version, word6 ? (nFib == 101 ? 0x600 : 0x700) : 0x800);
    FormatInfo alone;
    DetectFormat(input, &alone);
    EXPECT_STRNE(alone.readerName, "WORD");
  }
  EXPECT_EQ(word97, 22);
}

TEST_F(CorpusDetectionTest, EquationsInsideTheObjectsAreMathType) {
  // The "Equation Native" stream of a MathType object is what the OLE reader hands to detection.
  int equations = 0;
  for (const ManifestRow& row : rows_) {
    if (Folder(row.file) != "mtef") continue;
    SCOPED_TRACE(row.file);
    std::optional<std::string> stream = CompoundFileStream(ReadWholeFile(corpus_ / row.file), "Equation Native");
    ASSERT_TRUE(stream.has_value()) << "no Equation Native stream";
    // The copy that the conversion tests read is the stream itself.
    EXPECT_EQ(ReadWholeFile(fs::path(VARNELLE_MTEF_STREAMS) / fs::path(row.file).filename().replace_extension(".mtf")),
              *stream);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(row.description, m, std::regex(R"(prodver (\d+)\.(\d+)\))")));

    ByteView input(*stream);
    FormatInfo record;
    EXPECT_EQ(DetectFormat(input, &record), 1);
    EXPECT_STREQ(record.longName, "MTEF");
    EXPECT_STREQ(record.readerName, "MTEF");
    EXPECT_STREQ(record.extension, "MTF");
    EXPECT_EQ(record.version, (std::stoi(m[1]) << 8) | std::stoi(m[2]));
    EXPECT_EQ(record.documentStart, 28U);
    EXPECT_EQ(input.Position(), 28U);
    ++equations;
  }
  EXPECT_GT(equations, 0);
}

TEST_F(CorpusDetectionTest, TruncatedCopiesAreDetectedSafely) {
  // Cut every file at the lengths where headers and signatures end, and at half its size: detection
  // must stay inside the copy, and a WordPerfect document cut before its document area is no
  // longer taken for one.
  const std::size_t cuts[] = {0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 27, 28, 31, 43, 44, 63, 67, 68, 100, 511, 512, 513};
  const std::regex documentOffset(R"(docoff=(\d+))");
  for (const ManifestRow& row : rows_) {
    SCOPED_TRACE(row.file);
    std::string bytes = ReadWholeFile(corpus_ / row.file);
    std::smatch m;
    std::size_t documentArea = 0;  // where a WordPerfect document's text starts, 0 for other files
    if (std::regex_search(row.description, m, documentOffset) && Folder(row.file) != "wpg")
      documentArea = std::stoul(m[1]);
    std::vector<std::size_t> lengths(std::begin(cuts), std::end(cuts));
    lengths.push_back(bytes.size() / 2);
    lengths.push_back(bytes.size() - 1);
    for (std::size_t length : lengths) {
      if (length >= bytes.size()) continue;
      ByteView copy(std::string_view(bytes).substr(0, length));
      FormatInfo record;
      DetectionResult result = RunFormatChecks(copy, &record);
      ASSERT_NE(result, DetectionResult::UnconvertedWpType) << length;
      if (result == DetectionResult::Detected) {
        EXPECT_LE(record.documentStart, length);
        EXPECT_EQ(copy.Position(), record.documentStart);
      } else {
        EXPECT_STREQ(record.longName, "Unknown type");
        EXPECT_EQ(copy.Position(), 0U);
      }
      if (length < documentArea) {
        EXPECT_STRNE(record.readerName, "WP5.x") << length;
        EXPECT_STRNE(record.readerName, "WP6.x") << length;
      }
    }
  }
}

}  // namespace
