#pragma once

#include <cstdint>
#include <string>

#include "lod/archive/lod.h"

namespace app {

// One line an entry (name, type, size, packed size, offset) under a heading, and a summary.
// Control bytes in names (below 0x20, and 0x7F) are shown as "\xHH", so that a name cannot
// break the listing's lines or steer the terminal.
std::string FormatEntryListing(const lod::TLOD& archive, std::int64_t fileSize);

}  // namespace app
