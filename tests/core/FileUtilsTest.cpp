/*
 * Pins down the return codes, messages and side effects of the helpers for files, paths and label
 * text in core/FileUtils.h. Tests that touch named files run in a fixture that gives each one its
 * own directory, while the string and reader tests are plain TESTs. What a helper prints or copies
 * is caught in a TempFile or read back from disk and compared byte for byte. In the table-driven
 * tests the row's input usually goes into the failure message, so a failing row can be told apart.
 */
#include "core/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

// A fresh directory for the files a test makes, removed with everything in it afterwards; the
// no-overwrite setting is put back too.
class FileUtilsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/varnelle-fileutils-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The setting is shared by the whole process. A NoClobber of 1 left behind by one test would
    // change what the later ones see.
    savedNoClobber_ = EditSettings().NoClobber;
  }
  void TearDown() override {
    EditSettings().NoClobber = savedNoClobber_;
    // The error_code overload keeps remove_all from throwing out of TearDown, so a failed cleanup
    // does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Only builds the name and creates nothing, so it also serves for names that must not exist,
  // such as "no/such/dir.tex".
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the next line runs. An existing file is truncated.
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as "", the same as an empty one. Where the difference
  // matters, pair this with Exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Uses lstat so that a symbolic link counts by itself, even when it points at nothing.
  static bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
  }

  // Bytes of every value, NULs and line ends among them, so that a text-mode copy would show.
  static std::string Binary(std::size_t size) {
    std::string bytes(size, '\0');
    // Without the i / 251 term the pattern would repeat every 256 bytes, and a block copied twice
    // or out of place could go unseen. With it byte 0 is 0 but byte 256 is 1 (1792 + 1 = 1793, low
    // byte 1).
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
  }

  // Has no trailing slash; Path puts one in.
  std::string dir_;
  u8 savedNoClobber_ = 0;
};

// Three ways for a name to be taken: a plain file, one without any permissions, and a link to
// nowhere. A check that merely tried to open the name for reading could miss the last two and go
// on to write.
TEST_F(FileUtilsFileTest, OpenForWriteRefusesExistingNamesUnderNoClobber) {
  EditSettings().NoClobber = 1;
  std::string kept = Path("kept.tex");
  Write(kept, "old contents");
  std::string unreadable = Path("unreadable.tex");
  Write(unreadable, "secret");
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  std::string link = Path("dangling.tex");
  ASSERT_EQ(symlink(Path("nowhere.tex").c_str(), link.c_str()), 0);

  for (const std::string& name : {kept, unreadable, link}) {
    // A new stream for each name, so that Contents holds this round's message alone.
    TempFile messages;
    EXPECT_EQ(OpenForWrite(name.c_str(), "w+b", messages.get()), nullptr) << name;
    EXPECT_EQ(messages.Contents(), "\nError: File '" + name + "' protected against overwritting.") << name;
  }
  EXPECT_EQ(Read(kept), "old contents");
  EXPECT_FALSE(Exists(Path("nowhere.tex"))) << "writing through the link would have made it";
  // The permissions have to come back before Read can open the file; otherwise it would return ""
  // and the comparison would fail.
  ASSERT_EQ(chmod(unreadable.c_str(), 0600), 0);
  EXPECT_EQ(Read(unreadable), "secret");
}

// Runs the same name through both settings: first as a new file with NoClobber on, then as an
// existing one with it off.
TEST_F(FileUtilsFileTest, OpenForWriteCreatesAndOverwritesWhenAllowed) {
  std::string name = Path("out.tex");
  TempFile messages;
  EditSettings().NoClobber = 1;
  FILE* fresh = OpenForWrite(name.c_str(), "wb", messages.get());
  ASSERT_NE(fresh, nullptr) << "a new name is no overwrite";
  std::fputs("first", fresh);
  std::fclose(fresh);

  EditSettings().NoClobber = 0;
  FILE* again = OpenForWrite(name.c_str(), "wb", messages.get());
  ASSERT_NE(again, nullptr);
  std::fputs("second", again);
  std::fclose(again);
  EXPECT_EQ(Read(name), "second");
  // Both calls were given this stream, so an empty result shows that neither success printed
  // anything.
  EXPECT_EQ(messages.Contents(), "");
}

TEST_F(FileUtilsFileTest, OpenForWriteReportsWhatCannotBeCreated) {
  std::string missingDir = Path("no/such/dir.tex");
  // The name and mode are raw pointers so that rows can pass null. They borrow from missingDir,
  // which must outlive the table. A null name is reported as an empty one between the quotes.
  struct Case {
    const char* name;
    const char* mode;
    std::string message;
  } cases[] = {
      {missingDir.c_str(), "wb", "\nError: File '" + missingDir + "' can not be created."},
      {nullptr, "wb", "\nError: File '' can not be created."},
      {missingDir.c_str(), nullptr, "\nError: File '" + missingDir + "' can not be created."},
  };
  for (const Case& c : cases) {
    TempFile messages;
    EXPECT_EQ(OpenForWrite(c.name, c.mode, messages.get()), nullptr);
    EXPECT_EQ(messages.Contents(), c.message);
  }
}

TEST_F(FileUtilsFileTest, CopyFileCopiesBinaryContentsAcrossBlocks) {
  std::string bytes = Binary(200000);  // several copy blocks and a partial one
  Write(Path("in.wpg"), bytes);
  // The target comes first and the source second, as in strcpy.
  EXPECT_EQ(CopyFile(Path("out.wpg").c_str(), Path("in.wpg").c_str()), 0);
  EXPECT_EQ(Read(Path("out.wpg")), bytes);

  Write(Path("empty"), "");
  EXPECT_EQ(CopyFile(Path("empty.copy").c_str(), Path("empty").c_str()), 0);
  // Read gives "" for a missing file too, so only this line proves that copying an empty file
  // makes one.
  EXPECT_TRUE(Exists(Path("empty.copy")));
  EXPECT_EQ(Read(Path("empty.copy")), "");
}

// The codes tell the stages apart: -1 for a target that exists, -2 for a source that cannot be
// opened or read, -3 for a target that cannot be created. Rows reuse the name "new", which works
// because each failure must leave nothing there; a leftover would turn the next row's code into
// -1.
TEST_F(FileUtilsFileTest, CopyFileFailures) {
  Write(Path("source"), "data");
  Write(Path("target"), "keep");
  ASSERT_EQ(mkdir(Path("subdir").c_str(), 0700), 0);
  struct Case {
    std::string target;
    std::string source;
    int result;
    bool targetAfter;  // whether anything stands under the target name afterwards
  } cases[] = {
      {Path("target"), Path("source"), -1, true},
      {Path("target"), Path("missing"), -1, true},  // the target is tested first
      {Path("new"), Path("missing"), -2, false},
      {Path("new"), Path("subdir"), -2, false},  // opens, but cannot be read
      {Path("no/dir/new"), Path("source"), -3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFile(c.target.c_str(), c.source.c_str()), c.result) << c.target << " <- " << c.source;
    EXPECT_EQ(Exists(c.target), c.targetAfter) << c.target << " <- " << c.source;
  }
  EXPECT_EQ(Read(Path("target")), "keep");
  // A null source counts as one that cannot be opened, and a null target as one that cannot be
  // created.
  EXPECT_EQ(CopyFile(Path("new").c_str(), nullptr), -2);
  EXPECT_EQ(CopyFile(nullptr, Path("source").c_str()), -3);
  EXPECT_FALSE(Exists(Path("new")));
}

TEST_F(FileUtilsFileTest, SaveStreamPartTakesExactlyThePart) {
  std::string bytes = Binary(300000);
  TempFile source(bytes);
  // The part starts at the stream's current position, not at the start of the file: 1000 + 200000
  // gives the 201000 expected from ftell below. The 99000 bytes left over would let a copy that
  // reads whole blocks run too far and be noticed.
  ASSERT_EQ(std::fseek(source.get(), 1000, SEEK_SET), 0);
  EXPECT_EQ(SaveStreamPart(Path("part").c_str(), source.get(), 200000), 0);
  EXPECT_EQ(Read(Path("part")), bytes.substr(1000, 200000));
  EXPECT_EQ(std::ftell(source.get()), 201000) << "the reader goes on just after the part";

  TempFile small("ABCDEFGH");
  EXPECT_EQ(SaveStreamPart(Path("abc").c_str(), small.get(), 3), 0);
  EXPECT_EQ(Read(Path("abc")), "ABC");
  EXPECT_EQ(small.Next(), 'D');
}

// The result is the number of bytes the source fell short by, not the number copied: 100 asked of
// 50 gives 50, and 140000 asked of 70000 gives 70000. A short source still leaves a target with
// what there was, and a count of 0 or less leaves an empty one.
TEST_F(FileUtilsFileTest, SaveStreamPartReportsWhatTheSourceLacked) {
  struct Case {
    long size;
    long n;
    long result;
    long saved;
  } cases[] = {
      {50, 100, 50, 50},
      {0, 10, 10, 0},
      {100, 100, 0, 100},
      {100, 0, 0, 0},
      {100, -1, 0, 0},  // a negative count must not read as "the target exists"
      {70000, 140000, 70000, 70000},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each row needs a name of its own, because a target that already exists would give -1.
    std::string name = Path("part" + std::to_string(i++));
    TempFile source(Binary(static_cast<std::size_t>(c.size)));
    EXPECT_EQ(SaveStreamPart(name.c_str(), source.get(), c.n), c.result) << c.size << " bytes, n = " << c.n;
    EXPECT_TRUE(Exists(name));
    EXPECT_EQ(static_cast<long>(Read(name).size()), c.saved) << c.size << " bytes, n = " << c.n;
  }
}

// Each call with more than one thing wrong shows which check wins: an absent or empty target name
// (-4), then an existing target (-1), then a null source (-2), and last a target that cannot be
// created (-3).
TEST_F(FileUtilsFileTest, SaveStreamPartChecksInOrder) {
  Write(Path("exists"), "keep");
  TempFile source("data");
  struct Case {
    const char* target;
    FILE* source;
    long result;
  } cases[] = {
      {nullptr, nullptr, -4},
      {"", source.get(), -4},
      {nullptr, source.get(), -4},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveStreamPart(c.target, c.source, 4), c.result);
  EXPECT_EQ(SaveStreamPart(Path("exists").c_str(), nullptr, 4), -1);
  EXPECT_EQ(SaveStreamPart(Path("exists").c_str(), source.get(), 4), -1);
  EXPECT_EQ(Read(Path("exists")), "keep");
  EXPECT_EQ(SaveStreamPart(Path("new").c_str(), nullptr, 4), -2);
  EXPECT_FALSE(Exists(Path("new"))) << "nothing is made without a source";
  EXPECT_EQ(SaveStreamPart(Path("no/dir/new").c_str(), source.get(), 4), -3);
  EXPECT_EQ(source.Next(), 'd') << "failed saves leave the source where it was";
}

// CopyStreamPart takes over the target and closes it on success and on failure, so the caller must
// not use or close it again. The source stays the caller's. Asking for 5 bytes of "xyz" returns
// the 2 that were lacking.
TEST_F(FileUtilsFileTest, CopyStreamPartClosesTheTarget) {
  std::string name = Path("copy");
  FILE* target = std::fopen(name.c_str(), "wb");
  ASSERT_NE(target, nullptr);
  TempFile source("xyz");
  EXPECT_EQ(CopyStreamPart(target, source.get(), 5), 2);
  EXPECT_EQ(Read(name), "xyz") << "closed, hence flushed";
  EXPECT_EQ(source.Next(), EOF) << "the source stays open";

  FILE* orphan = std::fopen(Path("orphan").c_str(), "wb");
  ASSERT_NE(orphan, nullptr);
  // The descriptor number is taken now because orphan may not be touched after the call. Nothing
  // may be opened before the fcntl check either, or the number could be in use again.
  int fd = fileno(orphan);
  EXPECT_EQ(CopyStreamPart(orphan, nullptr, 5), -2);
  errno = 0;
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "a target given with no source is closed all the same";
  EXPECT_EQ(errno, EBADF);

  EXPECT_EQ(CopyStreamPart(nullptr, source.get(), 5), -1);
}

TEST(FileUtilsTest, CharacterReaders) {
  // The length is given because the data holds a NUL; without it the string would end after four
  // bytes.
  const std::string bytes("\x34\x12\xFF\xFE\x00\x80\x7F", 7);
  struct Case {
    const char* name;
    int (*reader)(FILE*);
    // Two -1 entries at the end show that reading past the end keeps giving -1. The byte 0xFF must
    // come back as 255, so that it is not mistaken for that end mark. Bytes 34 12 make 0x1234 in
    // LE16 and 0x3412 in BE16.
    std::vector<int> expected;
  } cases[] = {
      {"byte", ReadByteChar, {0x34, 0x12, 0xFF, 0xFE, 0x00, 0x80, 0x7F, -1, -1}},
      {"LE16", ReadLE16Char, {0x1234, 0xFEFF, 0x8000, -1, -1}},  // the odd last byte is no unit
      {"BE16", ReadBE16Char, {0x3412, 0xFFFE, 0x0080, -1, -1}},
  };
  for (const Case& c : cases) {
    TempFile file(bytes);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(c.reader(file.get()));
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(c.reader(nullptr), -1) << c.name;
  }
}

// Null gives -1 and empty gives -2, both nonzero, so a caller that tests for plain truth would
// take them for absolute. A colon counts only as the second character: "1:x" passes, while " :x"
// and "ab:c" do not.
TEST(FileUtilsTest, IsAbsolutePath) {
  struct Case {
    const char* path;
    int result;
  } cases[] = {
      {nullptr, -1}, {"", -2},   {"d:x", 1},  {"Z:", 1},  {"\\x", 1},  {"/x", 1},  {"/", 1},
      {"x", 0},      {"./x", 0}, {"../x", 0}, {" :x", 0}, {"ab:c", 0}, {"x/y", 0}, {"1:x", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.result) << (c.path ? c.path : "NULL");
}

// A result of 0 is ambiguous: "/x" has its separator there, while "x" and null have none. Slash
// and backslash count anywhere, a colon only at position 1, so "ab/c:d" gives 2.
TEST(FileUtilsTest, LastSeparatorPos) {
  struct Case {
    const char* path;
    int result;
  } cases[] = {
      {"a:b/c", 3}, {"c:x", 1},  {"/x", 0},     {"x", 0},      {nullptr, 0}, {"", 0},
      {"ab:c", 0},  {"dir/", 3}, {"a\\b/c", 3}, {"a/b\\c", 3}, {"c:\\x", 2}, {"ab/c:d", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(LastSeparatorPos(c.path), c.result) << (c.path ? c.path : "NULL");
}

// Without a dot in the file name, FindExtension points at the terminating NUL: "dir.d/name" gives
// 10, its length, since the dot belongs to the directory. Unlike in LastSeparatorPos, a colon
// further along also ends the directory part, so "a.b:c" has its name at 4.
TEST(FileUtilsTest, FindExtensionAndFileNamePart) {
  struct Case {
    const char* path;
    int extension;  // offset of the result
    int fileName;
  } cases[] = {
      {"name.txt", 4, 0}, {"a.tar.gz", 5, 0}, {"dir.d/name", 10, 6}, {"dir.d\\name", 10, 6},
      {"c:x", 3, 2},      {"d:.x", 2, 2},     {".bashrc", 0, 0},     {"", 0, 0},
      {"x.", 1, 0},       {"/x", 2, 0},       {"a/", 2, 2},          {"dir/sub.d/file.wp", 14, 10},
      {"a.b:c", 5, 4},
  };
  for (const Case& c : cases) {
    // Subtracting the pointers is valid only because both results point into the argument itself.
    EXPECT_EQ(FindExtension(c.path) - c.path, c.extension) << c.path;
    EXPECT_EQ(FileNamePart(c.path) - c.path, c.fileName) << c.path;
  }
  EXPECT_EQ(FindExtension(nullptr), nullptr);
  EXPECT_EQ(FileNamePart(nullptr), nullptr);
}

// Drops leading blanks, the directory and the last extension only. "Unknown" stands for null,
// empty or blank input; a path whose name part comes out empty, such as "dir/" or ".bashrc", gives
// "".
TEST(FileUtilsTest, BaseNameOf) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"dir/name.tar.gz", "name.tar"},
      {"   ", "Unknown"},
      {"", "Unknown"},
      {nullptr, "Unknown"},
      {"  c:\\docs\\report.wp", "report"},
      {"name", "name"},
      {"/abs/name.wp", "name"},
      {".bashrc", ""},
      {"dir/.hidden", ""},
      {"dir.d/name", "name"},
      {"a:b.c", "b"},
      {"x.", "x"},
      {"dir/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(BaseNameOf(c.path).Text(), c.base) << (c.path ? c.path : "NULL");
  }
}

// An absolute name replaces the directory, and a leading "./" is dropped from the name, though
// "../" and ".hidden" are kept. A separator is added only where none stands: "out\\" and "c:" get
// no slash after them, and "\\pics\\" gets no second one at the end.
TEST(FileUtilsTest, MergePaths) {
  struct Case {
    const char* dir;
    const char* name;
    bool trailing;
    const char* result;
  } cases[] = {
      {"./", "figs", true, "./figs/"},
      {"./", "./figs", false, "./figs/"},  // a directory given with its separator keeps one
      {"./", "./figs", true, "./figs/"},
      {"out/", "/abs", true, "/abs/"},
      {"out/", "d:pics", false, "d:pics"},
      {"out/", "\\pics\\", true, "\\pics\\"},
      {"out/", "", true, "out/"},  // an empty name adds nothing, not even the separator
      {"out", "", true, "out"},
      {"out", ".", true, "out"},
      {"out/", "./", true, "out/"},
      {"out/", "figs", false, "out/figs"},
      {"out\\", "figs", true, "out\\figs/"},
      {"out", "figs", false, "out/figs"},
      {"out", "./figs", true, "out/figs/"},
      {"out", "./figs", false, "out/figs"},
      {"c:", "figs", false, "c:figs"},
      {"", "figs", true, "figs/"},
      {"", "./figs", false, "figs"},  // never "/figs": that would be the root
      {"", "", true, ""},
      {"out/", "../figs", true, "out/../figs/"},
      {"out/", ".hidden", false, "out/.hidden"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(MergePaths(c.dir, c.name, c.trailing).Text(), c.result)
        << "'" << c.dir << "' + '" << c.name << "'" << (c.trailing ? " with trailing" : "");
  }
}

// Divides by 470 and keeps two decimals: 1200 / 470 = 2.553 becomes "2.55cm". Text after the
// number is ignored, and input that is no finite number gives zero. Hexadecimal is not understood:
// "0x10" stops at the x and gives 0.00, where 16 would have given 0.03.
TEST(FileUtilsTest, WpuToCm) {
  struct Case {
    const char* units;
    const char* cm;
  } cases[] = {
      {"1200", "2.55cm"},  {"470", "1.00cm"},     {"0", "0.00cm"},     {"-470", "-1.00cm"}, {" +940", "2.00cm"},
      {"1.5e3", "3.19cm"}, {"47000", "100.00cm"}, {"2.35", "0.01cm"},  {"abc", "0.00cm"},   {"", "0.00cm"},
      {"inf", "0.00cm"},   {"nan", "0.00cm"},     {"1e999", "0.00cm"}, {"940pt", "2.00cm"}, {"0x10", "0.00cm"},
  };
  for (const Case& c : cases) {
    // The string is both input and output; the return value is its new length, 6 for "2.55cm".
    DynString s(c.units);
    EXPECT_EQ(WpuToCm(s), static_cast<int>(std::string(c.cm).size())) << c.units;
    EXPECT_STREQ(s.Text(), c.cm) << c.units;
  }
}

// Works byte by byte: some TeX specials get a short name, other bytes outside the plain set become
// _x and two hex digits, so a two-byte UTF-8 letter yields two codes. The underscore is itself
// escaped, which keeps an underscore in the input apart from one that starts a code.
TEST(FileUtilsTest, EscapeLabel) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"a_b{c}", "a_undb_opbc_clb"},
      {"$%\\_{}", "_dol_prc_bsl_und_opb_clb"},
      {"a#b&c^d~e", "a_hshb_ampc_hatd_tlde"},
      {"Fig. 1: intro", "Fig_x2e_x201_x3a_x20intro"},
      {"\xC3\xA9t\xC3\xA9", "_xc3_xa9t_xc3_xa9"},
      // an address: no point or slash that the second pass would break after
      {"http://www.example.org/a-b", "http_x3a_x2f_x2fwww_x2eexample_x2eorg_x2fa-b"},
      // control characters: a line end would split the text file's line, DEL stops TeX
      {"a\rb\n\x7f\tc\x1b", "a_x0db_x0a_x7f_x09c_x1b"},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    TempFile out;
    EscapeLabel(c.text, out.get());
    EXPECT_EQ(out.Contents(), c.written) << (c.text ? c.text : "NULL");
  }
  // Nothing to compare here: the call merely has to return without touching the null stream.
  EscapeLabel("no stream", nullptr);
}

TEST_F(FileUtilsFileTest, IsSameFile) {
  Write(Path("x.wp"), "same");
  Write(Path("twin.wp"), "same");
  ASSERT_EQ(link(Path("x.wp").c_str(), Path("hard.wp").c_str()), 0);
  // The link's target is relative, so it is resolved from the link's own directory, whatever the
  // working directory is.
  ASSERT_EQ(symlink("x.wp", Path("soft.wp").c_str()), 0);
  struct Case {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {Path("x.wp"), dir_ + "/./x.wp", true},
      {Path("x.wp"), dir_ + "/../" + std::filesystem::path(dir_).filename().string() + "/x.wp", true},
      {Path("x.wp"), Path("hard.wp"), true},
      {Path("soft.wp"), Path("x.wp"), true},
      {Path("x.wp"), Path("twin.wp"), false},  // equal contents are not one file
      // Names of files still to be written are one file when they name one place.
      {Path("missing"), Path("missing"), true},
      {Path("missing"), dir_ + "/./missing", true},
      {Path("missing"), Path("other"), false},
      {Path("x.wp"), Path("missing"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSameFile(c.a.c_str(), c.b.c_str()), c.same) << c.a << " / " << c.b;
  // Null matches nothing, on either side, even when the other name exists.
  EXPECT_FALSE(IsSameFile(nullptr, Path("x.wp").c_str()));
  EXPECT_FALSE(IsSameFile(Path("x.wp").c_str(), nullptr));
}

TEST_F(FileUtilsFileTest, CreateUniqueFileMakesPrivateNewFiles) {
  const std::string prefix = Path("report-");
  // This is the name that results if the X's are never replaced. Its contents are checked further
  // down, so using the pattern as it stands would be noticed.
  Write(prefix + "XXXXXX.STR", "someone else's");
  DynString first;
  DynString second;
  FILE* one = CreateUniqueFile(prefix.c_str(), ".STR", "w", first);
  FILE* two = CreateUniqueFile(prefix.c_str(), ".STR", "w+b", second);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  std::fclose(one);
  std::fclose(two);
  EXPECT_NE(SafeStrCmp(first.Text(), second.Text()), 0);
  for (const DynString* name : {&first, &second}) {
    std::string made = name->Text();
    EXPECT_EQ(made.substr(0, prefix.size()), prefix);
    EXPECT_EQ(made.substr(made.size() - 4), ".STR");
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    // The mask strips the file type from st_mode. Only the owner may read and write, where a plain
    // fopen under the common umask 022 would leave 0644.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << made;
  }
  EXPECT_EQ(Read(prefix + "XXXXXX.STR"), "someone else's");

  DynString none("unchanged");
  // On failure errno must still hold the cause when the call returns, and the name passed in must
  // keep its old value.
  errno = 0;
  EXPECT_EQ(CreateUniqueFile(Path("no-such-dir/x-").c_str(), ".TBL", "w", none), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_STREQ(none.Text(), "unchanged");
}

TEST_F(FileUtilsFileTest, IsSameFileSeesRelativeSpellings) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  Write("x.wp", "doc");
  // chdir affects the whole process, so the answer is only stored here and judged after the way
  // back, which must also come before TearDown deletes the directory.
  bool same = IsSameFile("./x.wp", "x.wp");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_TRUE(same);
}

}  // namespace
