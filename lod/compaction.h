#pragma once
// Rewrites an archive without the space that replaced and removed entries left unused.

#include <cstdint>
#include <string>

namespace lod {

struct CompactionResult {
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
};

// The same records in the same order, with the same stored bytes (packed entries stay packed),
// laid out right after a table area of max(10000, Count) records. The new archive is written
// beside the old one and takes its name only when complete; the old one is held, shared with
// no one, from the first read to that moment, so that no store can slip in between and be
// lost. Refuses an archive another process holds open, and one with records whose bytes
// are not in the file.
CompactionResult CompactArchive(const std::string& path);

}  // namespace lod
