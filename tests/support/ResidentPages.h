#pragma once
// Which pages of a mapping are in the process's memory, from /proc/self/pagemap (bit 63 of each
// page's entry: present), for the tests of giving pages back.
#include <cstdint>
#include <cstdio>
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
