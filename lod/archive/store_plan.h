#pragma once
// Where a store puts its bytes, worked out before anything is written.

#include <cstdint>
#include <string>
#include <vector>

#include "lod/archive/entry_record.h"

namespace lod {

// Stored bytes of another entry that must leave the table's way before the table grows.
struct DataMove {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int32_t length = 0;
};

struct StorePlan {
  std::vector<TLodEntry> entries;  // the table as it will be written
  std::size_t index = 0;           // the record that receives the new data
  std::vector<DataMove> moves;     // to be copied, in order, before anything else is written
  std::int64_t dataOffset = 0;
};

struct NewEntry {
  std::string name;
  std::int32_t type = 0;
  std::int32_t size = 0;          // of the data
  std::int32_t storedLength = 0;  // of the bytes written
  bool compressed = false;
};

// Places the entry: new entries go to the end of the file; a replaced entry stays where it
// is when its old bytes are really in the file, shared with no other record, and it fits or
// can grow without reaching another record. Records in the way of a growing table move to
// the end of the file first. Fails when the archive would pass 2 GiB.
StorePlan PlanStore(std::vector<TLodEntry> entries, const NewEntry& entry, std::int64_t endOfFile);

}  // namespace lod
