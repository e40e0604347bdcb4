#pragma once

#include <string_view>
#include <vector>

#include "lod/archive/entry_record.h"

namespace lod {

// Byte order of the names with only 'A'..'Z' folded to lower case; the stored name never
// reads past its 16 bytes.
int CompareEntryName(const TLodEntry& entry, std::string_view name);

// The same order of two records' names, for the checks that compare each record of a table
// with the next: 8 bytes at a time, folding only the first byte that differs.
int CompareStoredNames(const TLodEntry& a, const TLodEntry& b);

// Index of the entry of that name, or -1 - (the index where it would be inserted).
int FindEntry(const std::vector<TLodEntry>& entries, std::string_view name);

}  // namespace lod
