// The real program on AbiWord, T602 and Unicode text documents: the UTF-16 files of the corpus and
// the fixtures of tests/e2e/abiword and tests/e2e/t602. Each converts with status 0, compiles, and
// keeps the words of its reference text (the text itself for UTF-16, AbiWord's text or the written-out
// text for the fixtures, committed beside them). AbiWord's pictures come from their data: the file
// is the data decoded, and the figure shows it. Every file cut at 64 lengths converts without a
// crash, a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/Latex.h"
#include "tests/support/PictureReference.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Utf16Corpus = CorpusDir() + "/utf16";
const std::string AbiWordFixtures = std::string(VARNELLE_SOURCE) + "/tests/e2e/abiword";
const std::string T602Fixtures = std::string(VARNELLE_SOURCE) + "/tests/e2e/t602";

struct Document {
  std::string path;
  std::string reference;  // the text whose words the conversion keeps
  double coverage;        // the share of them that it must keep, in percent
};

// The UTF-16 text of a file with its byte-order mark, as UTF-8.
std::string Utf16ToUtf8(const std::string& bytes) {
  const bool big = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE;
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned c = big ? a << 8 | b : b << 8 | a;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | c >> 12);
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::vector<Document> TextDocuments() {
  std::vector<Document> documents;
  for (const std::string& name : FolderDocuments(Utf16Corpus)) documents.push_back({Utf16Corpus + "/" + name, "", 100.0});
  for (const auto& [folder, extension] : {std::pair{AbiWordFixtures, ".abw"}, std::pair{T602Fixtures, ".602"}})
    for (const std::string& name : FolderDocuments(folder))
      if (name.ends_with(extension)) documents.push_back({folder + "/" + name, folder + "/" + name + ".txt", 98.0});
  return documents;
}

TEST(TextDocumentsTest, ConvertCompileAndKeepTheWords) {
  const std::vector<Document> documents = TextDocuments();
  const bool latex = HaveLatex();
  for (const Document& document : documents) {
    SCOPED_TRACE(document.path);
    const std::string bytes = ReadWholeFile(document.path);
    const std::string reference = document.reference.empty() ? Utf16ToUtf8(bytes) : ReadWholeFile(document.reference);
    ScratchDir dir;
    dir.Write("doc.in", bytes);
    const ProgramResult words = RunProgram(VARNELLE_BINARY, {"doc.in", "words.tex", "-S", "-cp-UTF8"}, dir.Path());
    ASSERT_EQ(words.status, 0) << words.out << words.err;
    // A document of one picture has no words.
    if (!CorpusWords(reference).empty()) {
      const double coverage = WordCoverage(reference, dir.Read("words.tex"));
      std::printf("%s: %.1f%% of the reference's words\n", document.path.c_str(), coverage);
      EXPECT_GE(coverage, document.coverage);
    }

    const ProgramResult plain = RunProgram(VARNELLE_BINARY, {"doc.in", "doc.tex"}, dir.Path());
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    if (!latex) continue;
    EXPECT_EQ(PageFaults(dir.Path(), "doc.tex"), "");
  }
}

TEST(TextDocumentsTest, Utf16WithoutItsMarkReadsAsWithIt) {
  // Without the byte-order mark the zero bytes tell the byte order; the little-endian text begins
  // with "<?", which once read as a Word file's identifier would have been no text at all.
  const std::vector<std::string> names = FolderDocuments(Utf16Corpus);
  if (names.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadWholeFile(Utf16Corpus + "/" + name);
    ScratchDir dir;
    dir.Write("marked.txt", bytes);
    dir.Write("bare.txt", bytes.substr(2));
    const ProgramResult marked = RunProgram(VARNELLE_BINARY, {"marked.txt", "marked.tex", "-S"}, dir.Path());
    const ProgramResult bare = RunProgram(VARNELLE_BINARY, {"bare.txt", "bare.tex", "-S"}, dir.Path());
    ASSERT_EQ(marked.status, 0) << marked.err;
    ASSERT_EQ(bare.status, 0) << bare.err;
    const std::string text = dir.Read("marked.tex");
    EXPECT_EQ(dir.Read("bare.tex"), text);
    // A straight quote is written by its place in the font, which no language's shorthand reads.
    EXPECT_NE(text.find("hello=\\char34{}world\\char34{}"), std::string::npos) << text;
  }
}

// The base64 text of the <d> element of the name, decoded.
std::string DataOf(const std::string& document, const std::string& name) {
  const std::size_t tag = document.find("<d name=\"" + name + "\"");
  const std::size_t start = document.find('>', tag) + 1;
  const std::string text = document.substr(start, document.find("</d>", start) - start);
  std::string bytes;
  int bits = 0, count = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c != '\0' ? std::strchr(digits, c) : nullptr;
    if (at == nullptr) continue;
    bits = bits << 6 | static_cast<int>(at - digits);
    if ((count += 6) >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return bytes;
}

TEST(TextDocumentsTest, AbiWordPicturesAreTheirData) {
  struct Picture {
    const char* document;
    const char* name;       // of the <d> element, and of the picture file and its figure
    const char* extension;  // by the data's mime type
    unsigned width, height;
  } pictures[] = {
      {"tika-testHTML_embedded_img.abw", "image0", ".jpg", 100, 68},
      {"rtfjs-simplepng.abw", "0", ".png", 32, 23},
      {"features.abw", "jpeg1", ".jpg", 20, 10},
      {"features.abw", "gif1", ".gif", 16, 12},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(std::string(picture.document) + " " + picture.name);
    const std::string document = ReadWholeFile(AbiWordFixtures + "/" + picture.document);
    ScratchDir dir;
    dir.Write("doc.abw", document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.abw", "doc.tex", "-extract-images"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("placeholder"), std::string::npos) << run.err;
    const std::string file = std::string(picture.name) + picture.extension;
    EXPECT_EQ(dir.Read(file), DataOf(document, picture.name));
    EXPECT_NE(dir.Read("doc.tex").find(std::string("/") + picture.name + ".eps}"), std::string::npos);
    if (!MakeReferencePpm(dir.Path() + "/" + file, false, {}, dir.Path())) continue;
    ASSERT_TRUE(RenderAtPictureSize(dir.Path(), std::string(picture.name) + ".eps", picture.width, picture.height));
    const std::string apart = PixelsApart(dir.Path(), "2%");
    EXPECT_LE(std::atof(apart.c_str()), picture.width * picture.height / 100.0) << apart;
  }
  // Without the switch the decoded files go once their figures are written.
  ScratchDir plain;
  plain.Write("doc.abw", ReadWholeFile(AbiWordFixtures + "/features.abw"));
  ASSERT_EQ(RunProgram(VARNELLE_BINARY, {"doc.abw", "doc.tex"}, plain.Path()).status, 0);
  for (const std::string& name : plain.Names())
    EXPECT_TRUE(name.starts_with("doc.") || name.ends_with(".eps")) << name;
}

class TextTruncationTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TextTruncationTest, EveryCutSurvives) {
  // A cut T602 file may lose the control lines that detection knows it by.
  const std::vector<std::string> switches =
      GetParam().ends_with(".602") ? std::vector<std::string>{"-FORCE-T602"} : std::vector<std::string>{};
  ExpectEveryCutSurvives(GetParam(), ReadWholeFile(GetParam()), switches);
}

std::vector<std::string> SweptDocuments() {
  std::vector<std::string> paths;
  for (const Document& document : TextDocuments()) paths.push_back(document.path);
  return paths;
}

std::string FileTestName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name = std::filesystem::path(param.param).filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Documents, TextTruncationTest, ::testing::ValuesIn(SweptDocuments()), FileTestName);

}  // namespace
