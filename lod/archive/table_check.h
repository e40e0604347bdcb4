#pragma once
// Checks of a table as another tool may have written it, kept apart from decoding it.

#include <optional>
#include <string>
#include <vector>

#include "lod/archive/entry_record.h"

namespace lod {

// Puts a table that is out of name order into order, keeping records of equal names in
// their order, so that the binary search finds every entry. Whether anything moved.
bool SortEntries(std::vector<TLodEntry>& entries);
// Whether each name sorts strictly before the next: the table is in order and holds no name
// twice, which one pass over it tells.
bool InStrictOrder(const std::vector<TLodEntry>& entries);

// A name that a sorted table holds more than once (ASCII case folded), if any.
std::optional<std::string> DuplicateName(const std::vector<TLodEntry>& entries);
// Raises when a sorted table holds a name twice; `action` says what then was not done
// ("stored", "removed").
void RefuseDuplicateNames(const std::vector<TLodEntry>& entries, const std::string& fileName, const char* action);

}  // namespace lod
