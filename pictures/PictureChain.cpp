/*
 * Keeps the stack of picture files being read and a memory of those already read inside the
 * outermost one, both in ThisRun(). A PictureReading pushes its file and pops it at its end, so
 * these objects must end in reverse order. MayReadPicture only consults the stack, and
 * ReadPictureFileOnce uses the memory only while the stack is not empty.
 */
#include "pictures/PictureChain.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"

struct PictureFilesRead {
  std::map<std::pair<dev_t, ino_t>, ImageObj> pictures;
};

namespace {

bool SameFile(const PictureIdentity& a, const PictureIdentity& b) {
  // Two unknown identities never match, so files that cannot be identified are not taken for one
  // another.
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

PictureIdentity IdentityOf(const char* fileName) {
  struct stat status {};
  // stat follows symbolic links, so a link has the identity of its target.
  if (fileName == nullptr || stat(fileName, &status) != 0) return PictureIdentity{};
  return PictureIdentity{status.st_dev, status.st_ino, true};
}

bool OnChain(const PictureIdentity& file) {
  if (!file.known) return false;
  const std::vector<PictureIdentity>& chain = ThisRun().PicturesBeingRead;
  return std::any_of(chain.begin(), chain.end(), [&file](const PictureIdentity& read) { return SameFile(read, file); });
}

// Where a refusal is told: the run's messages, as the drawings read as pictures have none of their own.
FILE* RefusalStream() {
  FILE* messages = ThisRun().MessageStream;
  if (messages == nullptr || Setting().Verbosity < 0 || !ShowMessageOfKind(N_("picture inside itself"))) return nullptr;
  return messages;
}

}  // namespace

PictureReading::PictureReading(const char* fileName) {
  // An unknown identity is pushed too, which keeps each push matched by the destructor's pop.
  ThisRun().PicturesBeingRead.push_back(IdentityOf(fileName));
}

PictureReading::~PictureReading() {
  ThisRun().PicturesBeingRead.pop_back();
  // The pictures read inside the outermost one go with it.
  if (ThisRun().PicturesBeingRead.empty()) ThisRun().PicturesRead.reset();
}

ImageObj ReadPictureFileOnce(const char* fileName, const std::function<ImageObj()>& read) {
  const PictureIdentity file = IdentityOf(fileName);
  // Without an identity there is no key, and without an outer picture nothing would later clear
  // the memory: the file is then simply read.
  if (!file.known || ThisRun().PicturesBeingRead.empty()) return read();
  // The memory lives while the chain is not empty, which it is not until the caller's picture ends.
  std::shared_ptr<PictureFilesRead>& memory = ThisRun().PicturesRead;
  if (memory == nullptr) memory = std::make_shared<PictureFilesRead>();
  const std::pair<dev_t, ino_t> key{file.device, file.inode};
  if (const auto known = memory->pictures.find(key); known != memory->pictures.end()) return known->second;
  ImageObj picture = read();
  // An empty result is remembered as well, so a file that gave no picture is not tried again for
  // the same outermost picture.
  memory->pictures.emplace(key, picture);
  return picture;
}

bool MayReadPicture(const char* fileName, const char* shown) {
  const DynString name = ShownName(shown != nullptr ? shown : "");
  if (OnChain(IdentityOf(fileName))) {
    if (FILE* messages = RefusalStream())
      PutMessage(messages, _("\nWarning: Picture %s shows itself; it is left out."), name.Text());
    return false;
  }
  // With eight pictures on the chain a ninth is refused; one already on the chain has been refused
  // above as showing itself, whatever the depth.
  if (ThisRun().PicturesBeingRead.size() >= static_cast<std::size_t>(PictureNestingLimit)) {
    if (FILE* messages = RefusalStream())
      PutMessage(messages, _("\nWarning: Picture %s lies more than %d pictures deep; it is left out."), name.Text(),
                 PictureNestingLimit);
    return false;
  }
  return true;
}
