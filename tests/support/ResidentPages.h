#pragma once
// Which pages of a mapping are in the process's memory, from /proc/self/pagemap (bit 63 of each
// page's entry: present), for the tests of giving pages back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

// One flag a page, from the page that holds data to the one that holds its last byte; empty when
// the page map cannot be read.
inline std::vector<bool> ResidentPages(const void* data, std::size_t size) {
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t first = reinterpret_cast<std::uintptr_t>(data) / page;
  const std::uint64_t last = (reinterpret_cast<std::uintptr_t>(data) + size - 1) / page;
  std::vector<bool> resident;
  FILE* map = std::fopen("/proc/self/pagemap", "rb");
  if (map == nullptr || size == 0) {
    if (map != nullptr) std::fclose(map);
    return resident;
  }
  std::vector<std::uint64_t> entries(last - first + 1);
  if (std::fseek(map, static_cast<long>(first * 8), SEEK_SET) == 0 &&
      std::fread(entries.data(), 8, entries.size(), map) == entries.size()) {
    for (std::uint64_t entry : entries) resident.push_back((entry >> 63) != 0);
  }
  std::fclose(map);
  return resident;
}

// How many of the pages are in memory.
inline std::size_t ResidentCount(const std::vector<bool>& pages) {
  std::size_t count = 0;
  for (bool resident : pages) count += resident ? 1 : 0;
  return count;
}

// Writes the bytes to the file a page of memory at a time, as a stream's copy is written. The system
// keeps a file written at once in large blocks of memory, and a read anywhere in one maps all of it
// again (2 MB here, whatever the mapping's advice): what a test of giving back would see then is
// the system's block, not what the reader kept.
inline void WriteInPages(FILE* file, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(4096, bytes.size() - at), file);
    std::fflush(file);
  }
}
