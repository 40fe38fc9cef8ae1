#pragma once
// Builds OLE2 compound files for the tests from readable calls: storages and streams under the
// root, laid out as a writer of the format lays them out (header, big-block depot with extension
// blocks when it needs more than 109 blocks, directory, small-block depot and stream, the big
// streams). After Bytes() the writer tells where each thing went, so that a test can damage exactly
// one link or field of the file it got.
#include <cstdint>
#include <string>
#include <vector>

class CompoundFileWriter {
 public:
  struct Entry {
    std::string name;  // ASCII; stored as UTF-16LE with its terminator
    std::uint8_t type = 2;
    std::string data;
    int parent = 0;
    // Links as stored (entry indices, -1 none). By default the children of a storage form one
    // chain through right, starting at the storage's child; a test may set its own tree.
    int left = -1, right = -1, child = -1;
    bool ownLinks = false;
    int nameLength = -1;  // the stored length in bytes when not -1 (0: an empty slot)
  };

  // shift 9: 512-byte blocks; 12: 4096-byte blocks (a version-4 header).
  explicit CompoundFileWriter(int shift = 9) : shift_(shift) {
    Entry root;
    root.name = "Root Entry";
    root.type = 5;
    root.parent = -1;
    entries_.push_back(root);
  }

  int Stream(const std::string& name, const std::string& data, int parent = 0) { return Add(name, 2, data, parent); }
  int Storage(const std::string& name, int parent = 0) { return Add(name, 1, "", parent); }
  Entry& At(int index) { return entries_[static_cast<std::size_t>(index)]; }
  // Sets the stored links of an entry; the tree is then the test's own for that entry.
  CompoundFileWriter& Links(int index, int left, int right, int child) {
    Entry& e = At(index);
    e.left = left;
    e.right = right;
    e.child = child;
    e.ownLinks = true;
    return *this;
  }

  std::string Bytes() {
    const std::uint32_t block = 1U << shift_;
    const std::uint32_t perBlock = block / 4;
    LinkChildren();
    // The small-block stream and its depot.
    std::string mini;
    std::vector<std::uint32_t> miniDepot;
    std::vector<std::string> big;  // the big streams' data, in entry order
    starts_.assign(entries_.size(), 0xFFFFFFFE);
    for (std::size_t i = 1; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (e.type != 2 || e.data.empty() || e.data.size() >= 4096) continue;
      const std::uint32_t first = static_cast<std::uint32_t>(mini.size() / 64);
      const std::uint32_t count = static_cast<std::uint32_t>((e.data.size() + 63) / 64);
      starts_[i] = first;
      for (std::uint32_t k = 0; k < count; ++k) miniDepot.push_back(k + 1 < count ? first + k + 1 : 0xFFFFFFFE);
      mini += e.data;
      mini.resize(miniDepot.size() * 64, '\0');
    }
    const std::uint32_t dirBlocks = Blocks(entries_.size() * 128, block);
    const std::uint32_t miniDepotBlocks = Blocks(miniDepot.size() * 4, block);
    const std::uint32_t miniBlocks = Blocks(mini.size(), block);
    std::uint32_t dataBlocks = 0;
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].type == 2 && entries_[i].data.size() >= 4096) dataBlocks += Blocks(entries_[i].data.size(), block);
    const std::uint32_t content = dirBlocks + miniDepotBlocks + miniBlocks + dataBlocks;
    std::uint32_t depot = 1, extension = 0;
    for (;;) {
      const std::uint32_t needed = Blocks(static_cast<std::size_t>(content + depot + extension) * 4, block);
      const std::uint32_t ext = needed > 109 ? (needed - 109 + perBlock - 2) / (perBlock - 1) : 0;
      if (needed == depot && ext == extension) break;
      depot = needed;
      extension = ext;
    }
    // Layout: extension blocks, depot blocks, directory, small depot, small stream, big streams.
    std::uint32_t next = 0;
    firstExtension_ = extension ? next : 0xFFFFFFFE;
    next += extension;
    depotBlocks_.clear();
    for (std::uint32_t k = 0; k < depot; ++k) depotBlocks_.push_back(next++);
    std::vector<std::uint32_t> fat(static_cast<std::size_t>(depot) * perBlock, 0xFFFFFFFF);
    for (std::uint32_t k = 0; k < extension; ++k) fat[k] = 0xFFFFFFFC;
    for (std::uint32_t b : depotBlocks_) fat[b] = 0xFFFFFFFD;
    auto chain = [&](std::uint32_t count) {
      const std::uint32_t first = next;
      for (std::uint32_t k = 0; k < count; ++k, ++next) fat[next] = k + 1 < count ? next + 1 : 0xFFFFFFFE;
      return count ? first : 0xFFFFFFFE;
    };
    dirStart_ = chain(dirBlocks);
    miniDepotStart_ = chain(miniDepotBlocks);
    const std::uint32_t miniStart = chain(miniBlocks);
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].type == 2 && entries_[i].data.size() >= 4096)
        starts_[i] = chain(Blocks(entries_[i].data.size(), block));
    starts_[0] = miniStart;

    std::string file(static_cast<std::size_t>(next + 1) * block, '\0');
    const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.replace(0, 8, signature);
    Put16(file, 24, 0x3E);
    Put16(file, 26, shift_ == 12 ? 4 : 3);
    Put16(file, 28, 0xFFFE);
    Put16(file, 30, static_cast<std::uint16_t>(shift_));
    Put16(file, 32, 6);
    Put32(file, 44, depot);
    Put32(file, 48, dirStart_);
    Put32(file, 56, 4096);
    Put32(file, 60, miniDepotStart_);
    Put32(file, 64, miniDepotBlocks);
    Put32(file, 68, firstExtension_);
    Put32(file, 72, extension);
    for (std::uint32_t k = 0; k < 109; ++k) Put32(file, 76 + 4 * k, k < depot ? depotBlocks_[k] : 0xFFFFFFFF);
    for (std::uint32_t k = 0; k < extension; ++k) {
      const std::size_t at = Offset(k);
      for (std::uint32_t s = 0; s + 1 < perBlock; ++s) {
        const std::uint32_t index = 109 + k * (perBlock - 1) + s;
        Put32(file, at + 4 * s, index < depot ? depotBlocks_[index] : 0xFFFFFFFF);
      }
      Put32(file, at + block - 4, k + 1 < extension ? k + 1 : 0xFFFFFFFE);
    }
    for (std::size_t k = 0; k < fat.size(); ++k) Put32(file, DepotOffset(static_cast<std::uint32_t>(k)), fat[k]);
    for (std::size_t k = 0; k < miniDepot.size(); ++k)
      Put32(file, Offset(miniDepotStart_) + 4 * k, miniDepot[k]);
    if (!mini.empty()) file.replace(Offset(miniStart), mini.size(), mini);
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].type == 2 && entries_[i].data.size() >= 4096)
        file.replace(Offset(starts_[i]), entries_[i].data.size(), entries_[i].data);
    for (std::size_t i = 0; i < entries_.size(); ++i) WriteEntry(file, i, i == 0 ? mini.size() : entries_[i].data.size());
    return file;
  }

  // Where things went in the last Bytes().
  std::uint32_t StartBlock(int entry) const { return starts_[static_cast<std::size_t>(entry)]; }
  std::uint32_t DirectoryStart() const { return dirStart_; }
  std::uint32_t SmallDepotStart() const { return miniDepotStart_; }
  std::size_t Offset(std::uint32_t block) const { return (static_cast<std::size_t>(block) + 1) << shift_; }
  // The file offset of the depot's next-block number of a big block.
  std::size_t DepotOffset(std::uint32_t block) const {
    const std::uint32_t perBlock = (1U << shift_) / 4;
    return Offset(depotBlocks_[block / perBlock]) + 4 * (block % perBlock);
  }
  std::size_t SmallDepotOffset(std::uint32_t smallBlock) const { return Offset(miniDepotStart_) + 4 * smallBlock; }
  std::size_t EntryOffset(int entry) const {
    const std::uint32_t perBlock = (1U << shift_) / 128;
    return Offset(dirStart_ + static_cast<std::uint32_t>(entry) / perBlock) + 128 * (static_cast<std::uint32_t>(entry) % perBlock);
  }
  std::size_t DepotBlockCount() const { return depotBlocks_.size(); }

  static void Put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  static void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
  }

 private:
  int Add(const std::string& name, std::uint8_t type, const std::string& data, int parent) {
    Entry e;
    e.name = name;
    e.type = type;
    e.data = data;
    e.parent = parent;
    entries_.push_back(e);
    return static_cast<int>(entries_.size()) - 1;
  }

  static std::uint32_t Blocks(std::size_t bytes, std::uint32_t block) {
    return static_cast<std::uint32_t>((bytes + block - 1) / block);
  }

  // The children of each storage as one chain through right, unless the test set its own links.
  void LinkChildren() {
    std::vector<int> last(entries_.size(), -1);
    for (std::size_t i = 1; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      Entry& parent = entries_[static_cast<std::size_t>(e.parent)];
      const int index = static_cast<int>(i);
      if (!parent.ownLinks && parent.child == -1) parent.child = index;
      const int before = last[static_cast<std::size_t>(e.parent)];
      if (before != -1 && !entries_[static_cast<std::size_t>(before)].ownLinks)
        entries_[static_cast<std::size_t>(before)].right = index;
      last[static_cast<std::size_t>(e.parent)] = index;
    }
  }

  void WriteEntry(std::string& file, std::size_t index, std::size_t size) const {
    const Entry& e = entries_[index];
    const std::size_t at = EntryOffset(static_cast<int>(index));
    const int length = e.nameLength >= 0 ? e.nameLength : static_cast<int>(2 * (e.name.size() + 1));
    for (std::size_t k = 0; k < e.name.size() && k < 31; ++k) file[at + 2 * k] = e.name[k];
    Put16(file, at + 64, static_cast<std::uint32_t>(length));
    file[at + 66] = static_cast<char>(e.type);
    file[at + 67] = 1;
    Put32(file, at + 68, static_cast<std::uint32_t>(e.left));
    Put32(file, at + 72, static_cast<std::uint32_t>(e.right));
    Put32(file, at + 76, static_cast<std::uint32_t>(e.child));
    Put32(file, at + 116, starts_[index]);
    Put32(file, at + 120, static_cast<std::uint32_t>(size));
  }

  int shift_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> depotBlocks_;
  std::uint32_t firstExtension_ = 0xFFFFFFFE, dirStart_ = 0, miniDepotStart_ = 0xFFFFFFFE;
};
