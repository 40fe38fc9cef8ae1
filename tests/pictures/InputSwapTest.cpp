// A reader lent other bytes as its input gets its own input, object position and description back
// on every way out of the loan: the end of the scope, an exception, and the WPG decoder giving up
// on a damaged file.
#include "pictures/InputSwap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "core/Conversion.h"
#include "pictures/ExternalImage.h"
#include "readers/ReaderList.h"
#include "tests/pictures/WpgWriter.h"
#include "tests/support/BoundReader.h"

namespace {

// A damaged WPG picture as a file of its own: a level-2 start and a record cut in its data.
std::string WriteCutWpg() {
  WpgWriter w(2);
  w.Start().Record(21, W(0x8000) + Points({0, 0, 1000, 0, 1000, 500}));
  w.bytes.resize(w.bytes.size() - 5);
  char name[] = "/tmp/inputswapXXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, w.bytes.data(), w.bytes.size()), static_cast<ssize_t>(w.bytes.size()));
  close(fd);
  return name;
}

TEST(InputSwapTest, TheReadersInputComesBackOnEveryWayOut) {
  ResetRunState();
  RegisterAllReaders();
  const std::string wpg = WriteCutWpg();
  struct Case {
    const char* name;
    std::function<void(DocumentReader&)> run;
  } cases[] = {
      {"the scope ends", [](DocumentReader&) {}},
      {"an exception", [](DocumentReader&) { throw std::runtime_error("decoder failed"); }},
      {"a cut WPG file",
       [&wpg](DocumentReader& reader) { ReadExternalImage(reader, wpg.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader bound("own input bytes");
    DocumentReader& reader = bound.reader;
    reader.Input.Seek(4);
    reader.ObjectPosition = 7;
    std::strcpy(reader.ObjectDescription, "Own object");
    const u8* ownBytes = reader.Input.Bytes().data();
    try {
      const std::string lent = "lent";
      const InputSwap swap(reader, [&lent] {
        MappedInput bytes;
        bytes.Borrow(ByteView(reinterpret_cast<const u8*>(lent.data()), lent.size()));
        return bytes;
      }());
      EXPECT_EQ(reader.Input.Size(), lent.size());
      EXPECT_EQ(reader.ObjectPosition, 0U);
      c.run(reader);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(reader.Input.Bytes().data(), ownBytes);
    EXPECT_EQ(reader.InputBytes.View().Bytes().data(), ownBytes);
    EXPECT_EQ(reader.Input.Position(), 4U);
    EXPECT_EQ(reader.ObjectPosition, 7U);
    EXPECT_STREQ(reader.ObjectDescription, "Own object");
  }
  std::remove(wpg.c_str());
}

}  // namespace
