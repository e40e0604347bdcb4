#pragma once
// Where a compaction puts each entry's stored bytes, decided from the table alone.

#include <cstdint>
#include <string>
#include <vector>

#include "lod/archive/entry_record.h"

namespace lod {

// Stored bytes that change place.
struct DataMove {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t length = 0;
};

struct CompactionPlan {
  // The same records in the same order, at their new offsets.
  std::vector<TLodEntry> entries;
  // The end of the table area, where the data begins: room for max(10000, Count) records.
  std::int64_t dataStart = 0;
  std::int64_t newSize = 0;
  // In the order of their new places, which lie one after the other from dataStart; bytes
  // that stay where they are have none. Records that share their bytes keep sharing them.
  std::vector<DataMove> moves;
};

// Refuses, before anything is written, a record whose bytes are not all in the file (naming
// the entry and the archive) and a layout that 32-bit offsets cannot address.
CompactionPlan PlanCompaction(std::vector<TLodEntry> entries, std::int64_t fileEnd, const std::string& path);

}  // namespace lod
