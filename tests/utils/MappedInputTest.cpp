#include "utils/MappedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/ResidentPages.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFile.h"

namespace {

// Every byte of the view, read through its cursor.
std::string Contents(ByteView view) {
  std::string bytes;
  while (!view.AtEnd()) bytes += static_cast<char>(view.U8());
  return bytes;
}

// A document larger than a few pages, so that giving pages back has something to give.
std::string Document() {
  std::string bytes;
  for (int i = 0; i < (1 << 20) + 5 * 4096 + 17; ++i) bytes += static_cast<char>(i * 7 + i / 256);
  return bytes;
}

// A nested document read in place: the part stays its owner's, whatever becomes of the input.
TEST(MappedInputTest, ABorrowedPartIsViewedAndNeverGivenBack) {
  const std::string owner = "outer document with a part inside";
  {
    MappedInput part;
    part.Borrow(ByteView(owner).Sub(6, 8));
    MappedInput moved = std::move(part);
    EXPECT_EQ(Contents(moved.View()), "document");
    moved.Forget(8);
  }
  EXPECT_EQ(owner, "outer document with a part inside");
}

// An input borrowed whole (a compound file's archive reading its reader's input) gives back the
// owner's pages as the owner would, and lets the owner unmap or free them: an input the owner read
// into memory is never given back, and a mapped one stays mapped when the borrower goes.
TEST(MappedInputTest, AnInputBorrowedWholeGivesBackAsItsOwner) {
  const std::string document = Document();
  ScratchDir dir;
  dir.Write("doc", document);
  std::string memory = document;
  FILE* memoryStream = fmemopen(memory.data(), memory.size(), "rb");
  ASSERT_NE(memoryStream, nullptr);
  MappedInput mapped, read;
  ASSERT_TRUE(mapped.Open((dir / "doc").c_str()));
  ASSERT_TRUE(read.Take(memoryStream));
  std::fclose(memoryStream);
  for (MappedInput* owner : {&mapped, &read}) {
    SCOPED_TRACE(owner == &mapped ? "mapped" : "read into memory");
    const u8* data = owner->View().Bytes().data();
    ASSERT_EQ(Contents(owner->View()), document);
    {
      MappedInput borrower;
      borrower.Borrow(*owner);
      EXPECT_EQ(borrower.View().Bytes().data(), data);
      borrower.ForgetAll();
      if (owner == &mapped) {
        const std::vector<bool> resident = ResidentPages(data, document.size());
        ASSERT_FALSE(resident.empty());
        EXPECT_EQ(ResidentCount(resident), 0u);
      }
      MappedInput moved = std::move(borrower);
      moved.Release();
    }
    EXPECT_EQ(Contents(owner->View()), document);
  }
}

TEST(MappedInputTest, EveryKindOfStreamGivesAllItsBytesAndKeepsItsPosition) {
  const std::string document = Document();
  ScratchDir dir;
  dir.Write("doc", document);
  dir.Write("empty", "");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], document.data(), 4000), 4000) << "fits the pipe's buffer";
  close(pipeEnds[1]);
  std::string memory = document;

  struct Case {
    const char* name;
    FILE* stream;
    long position;     // where the stream stands when it is taken
    std::string view;  // what the view holds
  } cases[] = {
      {"plain stream", std::fopen((dir / "doc").c_str(), "rb"), 100, document},
      {"empty file", std::fopen((dir / "empty").c_str(), "rb"), 0, ""},
      {"memory stream", fmemopen(memory.data(), memory.size(), "rb"), 3, document},
      {"pipe", fdopen(pipeEnds[0], "rb"), -1, document.substr(0, 4000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.stream, nullptr);
    if (c.position >= 0) std::fseek(c.stream, c.position, SEEK_SET);
    MappedInput input;
    EXPECT_TRUE(input.Take(c.stream));
    EXPECT_EQ(Contents(input.View()), c.view);
    if (c.position >= 0) {
      EXPECT_EQ(std::ftell(c.stream), c.position);
    }
    // Pages given back are read again from the file.
    input.Forget((1 << 20) + 3 * 4096 + 5);
    EXPECT_EQ(Contents(input.View()), c.view);
    input.ForgetAll();
    EXPECT_EQ(Contents(input.View()), c.view);
    // So are pages given back by a scan; bytes that are not the input's are left alone.
    const std::span<const u8> bytes = input.View().Rest().Bytes();
    if (bytes.size() > 8) input.GiveBack(bytes.data() + 5, bytes.data() + bytes.size() - 3);
    EXPECT_EQ(Contents(input.View()), c.view);
    auto* other = reinterpret_cast<const u8*>(memory.data());
    input.GiveBack(other, other + memory.size());
    EXPECT_EQ(memory, document);
    input.Release();
    EXPECT_EQ(input.View().Size(), 0u);
    std::fclose(c.stream);
  }
  MappedInput none;
  EXPECT_FALSE(none.Take(nullptr));
  EXPECT_EQ(none.View().Size(), 0u);
}

// A walk that has left a stretch of the input behind gives back exactly the pages holding it, and
// reads them again from the file when it comes back.
TEST(MappedInputTest, AStretchGivenBackLeavesThePagesAroundIt) {
  const std::string document = Document();
  ScratchDir dir;
  dir.Write("doc", document);
  MappedInput input;
  ASSERT_TRUE(input.Open((dir / "doc").c_str()));
  ASSERT_EQ(Contents(input.View()), document);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const u8* data = input.View().Bytes().data();
  ASSERT_EQ(ResidentCount(ResidentPages(data, document.size())), (document.size() + page - 1) / page);

  input.Forget(3 * page + 5, (1 << 20) + 7);
  const std::vector<bool> resident = ResidentPages(data, document.size());
  for (std::size_t i = 0; i < resident.size(); ++i) {
    const bool given = i >= 3 && i <= ((1 << 20) + 6) / page;
    EXPECT_EQ(resident[i], !given) << "page " << i;
  }
  EXPECT_EQ(Contents(input.View()), document);
  // Nothing beyond the input, nothing backwards.
  input.Forget(document.size() - 1, document.size() + (1 << 20));
  input.Forget(5 * page, 2 * page);
  EXPECT_EQ(Contents(input.View()), document);
}

// A walk that read a part far ahead (the headers a document keeps at its end) and came back gives
// back again what it leaves behind from there on, not only what lies beyond the part.
TEST(MappedInputTest, AWalkThatWentBackGivesBackAgain) {
  const std::string document(4 << 20, 'x');
  const TempFile file;
  WriteInPages(file.get(), document);
  MappedInput input;
  ASSERT_TRUE(input.Take(file.get()));
  const u8* data = input.View().Bytes().data();
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  ASSERT_EQ(Contents(input.View()), document);
  input.Forget(document.size() - 4096);  // the part at the end
  input.Forget(0);                       // back to the text after the start
  ASSERT_EQ(Contents(input.View()), document);
  input.Forget(3 << 20);
  const std::vector<bool> resident = ResidentPages(data, document.size());
  ASSERT_FALSE(resident.empty());
  for (std::size_t i = 0; i < resident.size(); ++i) EXPECT_EQ(resident[i], i >= (std::size_t{3} << 20) / page) << "page " << i;
}

// A file written at once is kept by the system in blocks of up to 2 MB, and a read anywhere in one
// maps all of it: a walk that gives back what lies behind it still keeps little more than the block
// it reads in, rather than that block, the last and what came back of both.
TEST(MappedInputTest, AWalkThroughAFileWrittenAtOnceKeepsLittleMoreThanOneBlock) {
  const std::string document(8 << 20, 'x');
  const TempFile file(document);
  MappedInput input;
  ASSERT_TRUE(input.Take(file.get()));
  const u8* data = input.View().Bytes().data();
  constexpr std::size_t keptBehind = 256 * 1024;
  std::size_t mostResident = 0;
  unsigned sum = 0;
  for (std::size_t at = 0; at < document.size(); at += 4096) {
    sum += data[at];
    if (at > keptBehind) input.Forget(at - keptBehind);
    if (at % (64 * 1024) != 0) continue;
    const std::vector<bool> resident = ResidentPages(data, document.size());
    ASSERT_FALSE(resident.empty());
    mostResident = std::max(mostResident, ResidentCount(resident));
  }
  EXPECT_EQ(sum, 'x' * (document.size() / 4096));
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_LE(mostResident * page, std::size_t{3} << 20);
}

// A search ahead finds what memmem finds, across the megabytes it goes by, and gives back the pages
// it passed up to the window of what it found; in bytes that are not the input's it only searches.
TEST(MappedInputTest, ASearchAheadFindsAsMemmemAndGivesBackWhatItPassed) {
  const std::string needle = "<section";
  std::string document((4 << 20) + 100, 'x');
  const std::size_t mega = std::size_t{1} << 20;
  for (const std::size_t at : {std::size_t{0}, mega - 3, 3 * mega + 70001, document.size() - needle.size()})
    document.replace(at, needle.size(), needle);
  const TempFile file;
  WriteInPages(file.get(), document);
  MappedInput input;
  ASSERT_TRUE(input.Take(file.get()));
  const u8* data = input.View().Bytes().data();
  const u8* end = data + document.size();
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const struct {
    std::size_t from, to;  // the stretch searched
    std::size_t found;     // npos: none
  } cases[] = {
      {0, document.size(), 0},
      {1, document.size(), mega - 3},                       // across the end of the first megabyte
      {mega, document.size(), 3 * mega + 70001},
      {3 * mega + 70002, document.size(), document.size() - needle.size()},
      {document.size() - needle.size() + 1, document.size(), std::string::npos},
      {1, mega + 5, mega - 3},                              // the needle ends where the search does
      {2 * mega, 3 * mega, std::string::npos},
      {5, 5 + needle.size() - 1, std::string::npos},        // shorter than the needle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_EQ(document.substr(0, c.to).find(needle, c.from), c.found) << "the table agrees with find";
    ASSERT_EQ(Contents(input.View()), document);
    const u8* found = input.FindAhead(data + c.from, data + c.to, needle);
    EXPECT_EQ(found == nullptr ? std::string::npos : static_cast<std::size_t>(found - data), c.found);
    // What it passed is given back, up to the window of what it found; the pages before it stay.
    const std::size_t stop = c.found == std::string::npos
                                 ? c.to
                                 : c.found / MappedInput::FaultWindow * MappedInput::FaultWindow;
    const std::vector<bool> resident = ResidentPages(data, document.size());
    ASSERT_FALSE(resident.empty());
    for (std::size_t i = 0; i < resident.size(); ++i) {
      const bool passed = i >= c.from / page && (i + 1) * page <= stop;
      if (passed) {
        EXPECT_FALSE(resident[i]) << "page " << i;
      } else if (i + 1 < c.from / page || i * page >= c.to + page) {
        EXPECT_TRUE(resident[i]) << "page " << i;
      }
    }
  }
  // Bytes held elsewhere are searched the same and left as they are.
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const u8*>(document.data());
    const u8* found = input.FindAhead(bytes + c.from, bytes + c.to, needle);
    EXPECT_EQ(found == nullptr ? std::string::npos : static_cast<std::size_t>(found - bytes), c.found);
  }
  EXPECT_EQ(input.FindAhead(nullptr, nullptr, needle), nullptr);
  EXPECT_EQ(input.FindAhead(end, end, needle), nullptr);
  EXPECT_EQ(input.FindAhead(data, end, ""), nullptr);
}

// Markup is full of the first byte of the needles looked for: each occurrence is a start that
// fails or matches, up to the last byte the needle may end on.
TEST(MappedInputTest, ASearchAheadTriesEveryStartOfItsNeedle) {
  const struct {
    std::string text;
    std::string needle;
  } cases[] = {
      {"<p><c><<d name=\"x\">", "<d"},  // a start right after a failed one
      {"<<<<<<<<", "<d"},                 // every start fails
      {"<da<d", "<d"},
      {"ab<d", "<d"},                     // the needle ends where the bytes do
      {"ab<", "<d"},                      // its first byte is the last one
      {"<sectio<section", "<section"},
      {"d", "d"},
      {"", "<d"},
  };
  const MappedInput input;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto* bytes = reinterpret_cast<const u8*>(c.text.data());
    for (std::size_t from = 0; from <= c.text.size(); ++from) {
      for (std::size_t to = from; to <= c.text.size(); ++to) {
        const u8* found = input.FindAhead(bytes + from, bytes + to, c.needle);
        const std::size_t expected = c.text.substr(0, to).find(c.needle, from);
        EXPECT_EQ(found == nullptr ? std::string::npos : static_cast<std::size_t>(found - bytes), expected)
            << from << ".." << to;
      }
    }
  }
}

TEST(MappedInputTest, OpenTakesFilesAndPipesAndSaysWhyItCannot) {
  const std::string document = Document();
  ScratchDir dir;
  dir.Write("doc", document);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], document.data(), 4000), 4000) << "fits the pipe's buffer";
  close(pipeEnds[1]);
  const std::string pipeName = "/dev/fd/" + std::to_string(pipeEnds[0]);

  MappedInput input;
  ASSERT_TRUE(input.Open((dir / "doc").c_str()));
  EXPECT_EQ(Contents(input.View()), document);
  ASSERT_TRUE(input.Open(pipeName.c_str()));
  EXPECT_EQ(Contents(input.View()), document.substr(0, 4000));
  close(pipeEnds[0]);

  // Moving hands the bytes over and leaves nothing behind.
  MappedInput moved = std::move(input);
  EXPECT_EQ(input.View().Size(), 0u);
  EXPECT_EQ(moved.View().Size(), 4000u);

  const struct {
    std::string name;
    int error;
  } failures[] = {{dir / "missing", ENOENT}, {dir.Path(), EISDIR}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    errno = 0;
    EXPECT_FALSE(moved.Open(failure.name.c_str()));
    EXPECT_EQ(errno, failure.error);
    EXPECT_EQ(moved.View().Size(), 0u);
  }
  EXPECT_FALSE(moved.Open(nullptr));
}

// A stream that is no regular file may never end (/dev/zero): it is taken up to a bound and refused
// beyond it; a regular file is mapped whatever its size.
TEST(MappedInputTest, AStreamIsTakenUpToItsBoundAndAFileWhole) {
  const std::string document = Document();
  ScratchDir dir;
  dir.Write("doc", document);
  const auto pipeOf = [&document](std::size_t size) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], document.data(), size), static_cast<ssize_t>(size)) << "fits the pipe's buffer";
    close(ends[1]);
    return fdopen(ends[0], "rb");
  };
  std::string memory = document;
  const struct {
    const char* name;
    FILE* stream;
    u64 limit;
    bool taken;
  } cases[] = {
      {"endless device", std::fopen("/dev/zero", "rb"), 100000, false},
      {"pipe at the bound", pipeOf(4000), 4000, true},
      {"pipe past the bound", pipeOf(4001), 4000, false},
      {"memory stream past the bound", fmemopen(memory.data(), memory.size(), "rb"), 4000, false},
      {"regular file past the bound", std::fopen((dir / "doc").c_str(), "rb"), 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.stream, nullptr);
    MappedInput input;
    errno = 0;
    EXPECT_EQ(input.Take(c.stream, c.limit), c.taken);
    if (!c.taken) {
      EXPECT_EQ(errno, EFBIG);
      EXPECT_EQ(input.View().Size(), 0u);
    }
    std::fclose(c.stream);
  }
  MappedInput device;
  errno = 0;
  EXPECT_FALSE(device.Open("/dev/zero", 100000));
  EXPECT_EQ(errno, EFBIG);
}

// A picture is read only from a regular file: a device or a pipe is refused on its descriptor, and a
// pipe without a writer does not hold the run.
TEST(MappedInputTest, APictureIsReadOnlyFromARegularFile) {
  ScratchDir dir;
  dir.Write("picture", "bytes");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string name;
    int error;  // 0: taken
  } cases[] = {{dir / "picture", 0},   {"/dev/zero", ENODEV},    {dir / "fifo", ENODEV},
               {dir.Path(), EISDIR}, {dir / "missing", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MappedInput input;
    errno = 0;
    EXPECT_EQ(input.OpenRegular(c.name.c_str()), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(Contents(input.View()), c.error == 0 ? "bytes" : "");
  }
}

}  // namespace
