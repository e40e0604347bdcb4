#include "lod/archive/entry_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rtl/ascii.h"

namespace lod {

namespace {

// Whether the 8 bytes hold a zero byte, which ends a name.
bool HoldsZero(std::uint64_t word) { return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0; }

// How many leading bytes the stored name and the given one share, 8 at a time while it can,
// up to the first zero byte: bytes that are equal fold equal, so only the rest need folding.
std::size_t SameLeadingBytes(const TLodEntry& entry, std::string_view name) {
  std::size_t same = 0;
  const std::size_t limit = std::min(entry.Name.size(), name.size());
  while (limit - same >= 8) {
    std::uint64_t stored = 0;
    std::memcpy(&stored, entry.Name.data() + same, 8);
    if (std::memcmp(entry.Name.data() + same, name.data() + same, 8) != 0 || HoldsZero(stored)) break;
    same += 8;
  }
  while (same < limit && entry.Name[same] == static_cast<unsigned char>(name[same]) && entry.Name[same] != 0) ++same;
  return same;
}

}  // namespace

int CompareEntryName(const TLodEntry& entry, std::string_view name) {
  for (std::size_t i = SameLeadingBytes(entry, name);; ++i) {
    const unsigned char a = i < entry.Name.size() ? rtl::LowerAscii(entry.Name[i]) : 0;
    const unsigned char b = i < name.size() ? rtl::LowerAscii(static_cast<unsigned char>(name[i])) : 0;
    if (a != b || a == 0 || b == 0) return static_cast<int>(a) - static_cast<int>(b);
  }
}

int FindEntry(const std::vector<TLodEntry>& entries, std::string_view name) {
  int lo = 0;
  int hi = static_cast<int>(entries.size()) - 1;
  bool found = false;
  while (hi >= lo) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareEntryName(entries[static_cast<std::size_t>(mid)], name);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;
      }
    }
  }
  return found ? lo : -1 - lo;
}

}  // namespace lod
