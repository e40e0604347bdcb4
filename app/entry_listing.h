#pragma once

#include <cstdint>
#include <string>

#include "lod/lod.h"

namespace app {

// One line an entry (name, type, size, packed size, offset) under a heading, and a summary.
std::string FormatEntryListing(const lod::TLOD& archive, std::int64_t fileSize);

}  // namespace app
