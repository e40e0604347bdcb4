/*
 * Finds names by binary search, which works only while the entries are sorted in the order of
 * CompareEntryName.
 */
#include "lod/archive/entry_name.h"

#include "rtl/ascii.h"

namespace lod {

int CompareEntryName(const TLodEntry& entry, std::string_view name) {
  for (std::size_t i = 0;; ++i) {
    const unsigned char a = i < entry.Name.size() ? rtl::LowerAscii(entry.Name[i]) : 0;
    const unsigned char b = i < name.size() ? rtl::LowerAscii(static_cast<unsigned char>(name[i])) : 0;
    // A name that has ended counts as 0, so "ab" sorts before "abc".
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
        // Now lo is above hi, which ends the loop; among duplicates the hit need not be the first.
        found = true;
        lo = mid;
      }
    }
  }
  return found ? lo : -1 - lo;
}

}  // namespace lod
