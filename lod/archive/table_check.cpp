#include "lod/archive/table_check.h"

#include <algorithm>

#include "lod/archive/entry_name.h"
#include "lod/archive/lod_exception.h"
#include "rtl/exception.h"

namespace lod {

namespace {

int Compare(const TLodEntry& a, const TLodEntry& b) { return CompareStoredNames(a, b); }

bool SortsBefore(const TLodEntry& a, const TLodEntry& b) { return Compare(a, b) < 0; }

bool InOrder(const std::vector<TLodEntry>& entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    // Equal neighbours pass, so a table with duplicates can still count as in order and be left
    // unsorted.
    if (Compare(entries[i - 1], entries[i]) > 0) return false;
  }
  return true;
}

}  // namespace

bool InStrictOrder(const std::vector<TLodEntry>& entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (Compare(entries[i - 1], entries[i]) >= 0) return false;
  }
  return true;
}

bool SortEntries(std::vector<TLodEntry>& entries) {
  if (InOrder(entries)) return false;
  std::stable_sort(entries.begin(), entries.end(), SortsBefore);
  return true;
}

std::optional<std::string> DuplicateName(const std::vector<TLodEntry>& entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    // For a, B, b the match comes at i = 2, and the first of the pair, B, is returned.
    if (Compare(entries[i - 1], entries[i]) == 0) return entries[i - 1].NameText();
  }
  return std::nullopt;
}

void RefuseDuplicateNames(const std::vector<TLodEntry>& entries, const std::string& fileName, const char* action) {
  if (const auto name = DuplicateName(entries)) {
    rtl::Raise<ELodException>("The archive \"" + fileName + "\" holds the entry \"" + *name +
                              "\" more than once; nothing was " + action);
  }
}

}  // namespace lod
