#pragma once
// Rewrites an archive without the space that replaced and removed entries left unused.

#include <cstdint>
#include <string>

#include "rtl/stream.h"

namespace lod {

struct CompactionResult {
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
};

// The same records in the same order, with the same stored bytes (packed entries stay packed),
// laid out right after a table area of max(10000, Count) records. All or nothing: a failure or
// a kill leaves the old archive or the new one. Refuses an archive another process holds
// open, and one with records whose bytes are not in the file. Entries are copied a piece at a
// time, so memory does not grow with the archive.
CompactionResult CompactArchive(const std::string& path);
// The same on the archive open for reading and writing without sharing.
CompactionResult CompactArchive(rtl::TStream& file, const std::string& path);

}  // namespace lod
