#pragma once

#include <string_view>
#include <vector>

#include "lod/archive/entry_record.h"

namespace lod {

// Byte order of the names with only 'A'..'Z' folded to lower case; the stored name never
// reads past its 16 bytes.
int CompareEntryName(const TLodEntry& entry, std::string_view name);

// Index of the entry of that name, or -1 - (the index where it would be inserted).
int FindEntry(const std::vector<TLodEntry>& entries, std::string_view name);

}  // namespace lod
