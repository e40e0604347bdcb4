#pragma once
// The bytes a record claims: [Offset, Offset + stored length). Tables written by other tools
// can claim bytes outside the file or share bytes between records; the store must notice
// both before it writes over anything.

#include <cstdint>
#include <string>
#include <vector>

#include "lod/archive/entry_record.h"

namespace lod {

struct DataRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;

  bool Empty() const { return end <= begin; }
  // Whether both ranges hold bytes and some of them are the same.
  bool Overlaps(const DataRange& other) const {
    return !Empty() && !other.Empty() && begin < other.end && other.begin < end;
  }
};

// Inline, as the stores of a large archive ask them of every record.
inline DataRange RangeOf(const TLodEntry& entry) {
  return DataRange{entry.Offset, std::int64_t{entry.Offset} + entry.StoredLength()};
}
// "begin..end", as messages show a range.
std::string SpanText(const DataRange& range);
// Offset and length are not negative and the bytes end within the file.
inline bool LiesInsideFile(const TLodEntry& entry, std::int64_t fileEnd) {
  const DataRange range = RangeOf(entry);
  return range.begin >= 0 && entry.StoredLength() >= 0 && range.end <= fileEnd;
}
// Whether a record other than `self` claims bytes inside the file that the range overlaps.
bool OtherRecordOverlaps(const std::vector<TLodEntry>& entries, std::size_t self, const DataRange& range,
                         std::int64_t fileEnd);

// What a reader may reserve for the record's data before it reads: a raw record's bytes
// inside the file, or for a packed one the Size its stream could make of its bytes inside the
// file (deflate makes at most 1032 bytes of one), but never more than the file's own size.
std::int64_t BackedLength(const TLodEntry& entry, std::int64_t fileSize);

}  // namespace lod
