/*
 * Sorts entries by name, reporting whether the order had to change, and finds a repeated name by
 * comparing neighbours, which is sure to find one only after sorting.
 */
#include "lod/table_check.h"

#include <algorithm>

#include "lod/entry_name.h"

namespace lod {

namespace {

bool SortsBefore(const TLodEntry& a, const TLodEntry& b) { return CompareEntryName(a, b.NameText()) < 0; }

}  // namespace

bool SortEntries(std::vector<TLodEntry>& entries) {
  if (std::is_sorted(entries.begin(), entries.end(), SortsBefore)) return false;
  // Entries whose names compare equal keep their relative order.
  std::stable_sort(entries.begin(), entries.end(), SortsBefore);
  return true;
}

std::optional<std::string> DuplicateName(const std::vector<TLodEntry>& entries) {
  const auto same = std::adjacent_find(entries.begin(), entries.end(), [](const TLodEntry& a, const TLodEntry& b) {
    return CompareEntryName(a, b.NameText()) == 0;
  });
  if (same == entries.end()) return std::nullopt;
  return same->NameText();
}

}  // namespace lod
