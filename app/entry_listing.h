#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lod/archive/lod.h"
#include "rtl/stream.h"

namespace app {

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct ListedEntry {
  lod::TLodEntry entry;
  std::string kind;  // what the type means: "text", "picture 8-bit", "sprite"...
  // For a picture record, the width and height its header gives; nothing when it cannot be read.
  std::optional<PictureSize> picture;
};

// What the type of an entry of this name means.
std::string EntryKind(const lod::TLodEntry& entry);

// The entries at the indexes, with the picture sizes read from their records in the file.
std::vector<ListedEntry> DescribeEntries(const lod::TLOD& archive, rtl::TStream& file, std::int64_t fileSize,
                                         const std::vector<std::size_t>& indexes);

// One line an entry (name, type and its meaning, size, packed size, offset, picture size)
// under a heading, and a summary. Control bytes in names (below 0x20, and 0x7F) are shown as
// "\xHH", so that a name cannot break the listing's lines or steer the terminal.
std::string FormatEntryListing(const std::vector<ListedEntry>& entries, std::int64_t fileSize);

// The same as one JSON object: {"archiveBytes", "entries": [{"name", "type", "kind", "size",
// "packedSize", "offset", and "width" and "height" for pictures}]}. Name bytes from 0x80 up are
// written as the characters U+0080 to U+00FF, so that any name gives valid JSON.
std::string FormatEntryJson(const std::vector<ListedEntry>& entries, std::int64_t fileSize);

}  // namespace app
