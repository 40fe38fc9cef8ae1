#pragma once
// The streams of a Word document for the tests of the Word structures: the main stream and the
// table streams by their number ("0Table", "1Table"); a file that is no compound file is its own
// main stream (Word 2).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "readers/office/OleArchive.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFile.h"

struct WordFile {
  std::string main;
  std::map<int, std::string> tables;
};

inline WordFile LoadWordFile(const std::string& path) {
  WordFile file;
  const std::string bytes = ReadWholeFile(path);
  if (bytes.compare(0, 4, "\xD0\xCF\x11\xE0") != 0) {
    file.main = bytes;
    return file;
  }
  OleArchive archive;
  archive.file.Borrow(ByteView(bytes));
  EXPECT_EQ(OleOpenArchive(nullptr, archive), OleOpened);
  OleDirectory root = OleOpenRootDir(archive, nullptr);
  for (OleDirCursor* c = OleFirstEntry(&root); c != nullptr; c = OleNextEntry(&root)) {
    const std::string name = OleEntryRecord(*c).name;
    if (!OleIsStream(c) || (name != "WordDocument" && name != "0Table" && name != "1Table")) continue;
    TempFile copy;
    EXPECT_EQ(OleCopyStream(archive, OleEntryRecord(*c), copy.get()), 0);
    if (name == "WordDocument") {
      file.main = copy.Contents();
    } else {
      file.tables[name[0] - '0'] = copy.Contents();
    }
  }
  return file;
}
