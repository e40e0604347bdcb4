/*
 * Judges records by their table fields and the file's size alone, without reading the archive.
 */
#include "lod/archive/data_range.h"

#include <algorithm>

namespace lod {

std::string SpanText(const DataRange& range) { return std::to_string(range.begin) + ".." + std::to_string(range.end); }

bool OtherRecordOverlaps(const std::vector<TLodEntry>& entries, std::size_t self, const DataRange& range,
                         std::int64_t fileEnd) {
  for (std::size_t j = 0; j < entries.size(); ++j) {
    // A record not wholly inside the file is passed over, and an empty one never overlaps.
    if (j != self && LiesInsideFile(entries[j], fileEnd) && RangeOf(entries[j]).Overlaps(range)) return true;
  }
  return false;
}

std::int64_t BackedLength(const TLodEntry& entry, std::int64_t fileSize) {
  constexpr std::int64_t kMostInflatedPerByte = 1032;
  // Leaves fileSize - Offset positive below.
  if (entry.Offset < 0 || entry.Size < 0 || entry.StoredLength() < 0 || entry.Offset >= fileSize) return 0;
  const std::int64_t inside = std::min<std::int64_t>(entry.StoredLength(), fileSize - entry.Offset);
  if (entry.PackedSize == 0) return inside;
  // Packed, 100 stored bytes inside a 1,000,000-byte file, Size 500,000: the result is 103,200.
  return std::min({std::int64_t{entry.Size}, inside * kMostInflatedPerByte, fileSize});
}

}  // namespace lod
