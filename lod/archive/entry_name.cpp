#include "lod/archive/entry_name.h"

#include <algorithm>
#include <bit>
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

// Byte by byte from `i` on, the bytes before it being the same in both names and none of them
// a name's end.
int CompareFrom(std::size_t i, const TLodEntry& entry, std::string_view name) {
  for (;; ++i) {
    const unsigned char a = i < entry.Name.size() ? rtl::LowerAscii(entry.Name[i]) : 0;
    const unsigned char b = i < name.size() ? rtl::LowerAscii(static_cast<unsigned char>(name[i])) : 0;
    if (a != b || a == 0 || b == 0) return static_cast<int>(a) - static_cast<int>(b);
  }
}

// Where two words of 8 name bytes, loaded as the bytes lie in memory, first differ.
std::size_t FirstDifferingByte(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t differing = x ^ y;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(differing)) / 8;
  return static_cast<std::size_t>(std::countl_zero(differing)) / 8;
}

}  // namespace

int CompareEntryName(const TLodEntry& entry, std::string_view name) {
  return CompareFrom(SameLeadingBytes(entry, name), entry, name);
}

int CompareStoredNames(const TLodEntry& a, const TLodEntry& b) {
  for (std::size_t at = 0; at < kNameSize; at += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.Name.data() + at, 8);
    std::memcpy(&y, b.Name.data() + at, 8);
    if (x == y) {
      if (HoldsZero(x)) return 0;
      continue;
    }
    const std::size_t first = at + FirstDifferingByte(x, y);
    // The same bytes before it: where one of them ends a name, it ends both.
    for (std::size_t i = at; i < first; ++i) {
      if (a.Name[i] == 0) return 0;
    }
    const unsigned char p = rtl::LowerAscii(a.Name[first]);
    const unsigned char q = rtl::LowerAscii(b.Name[first]);
    if (p != q) return static_cast<int>(p) - static_cast<int>(q);
    // The same letter in the other case: on byte by byte.
    return CompareFrom(first + 1, a, std::string_view(reinterpret_cast<const char*>(b.Name.data()), b.Name.size()));
  }
  return 0;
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
        // Now lo is above hi, which ends the loop; among duplicates the hit need not be the first.
        found = true;
        lo = mid;
      }
    }
  }
  return found ? lo : -1 - lo;
}

}  // namespace lod
