/*
 * Gives every distinct stored range the next free place after the table area, in table order, and
 * lists a copy only where the place changes. A copy's target can cover bytes that a later copy
 * still reads, because table order need not be the order of the old offsets.
 */
#include "lod/archive/compaction_plan.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "lod/archive/data_range.h"
#include "lod/archive/lod_exception.h"
#include "rtl/exception.h"

namespace lod {

CompactionPlan PlanCompaction(std::vector<TLodEntry> entries, std::int64_t fileEnd, const std::string& path) {
  CompactionPlan plan;
  const auto count = static_cast<std::int32_t>(entries.size());
  // With 3 records this is 92 + 10000 * 32 = 320092.
  plan.dataStart = kHeaderSize + static_cast<std::int64_t>(std::max(count, kEmptyTableRecords)) * kRecordSize;
  std::int64_t at = plan.dataStart;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> placed;
  for (TLodEntry& entry : entries) {
    if (!LiesInsideFile(entry, fileEnd)) {
      rtl::Raise<ELodException>("The entry \"" + entry.NameText() + "\" of \"" + path +
                                "\" claims bytes outside the file; the archive was not compacted");
    }
    // Only records with the same offset and the same stored length share one place.
    const auto key = std::make_pair(entry.Offset, entry.StoredLength());
    if (const auto found = placed.find(key); found != placed.end()) {
      entry.Offset = found->second;
      continue;
    }
    // Records that overlap only in part are laid apart, and could pass what 32 bits address.
    const std::int64_t length = entry.StoredLength();
    if (at + length > std::numeric_limits<std::int32_t>::max()) rtl::RaiseRangeError();
    // The old offset has to be used here, before it is overwritten below.
    if (length > 0 && entry.Offset != at) plan.moves.push_back(DataMove{entry.Offset, at, length});
    placed.emplace(key, static_cast<std::int32_t>(at));
    entry.Offset = static_cast<std::int32_t>(at);
    at += length;
  }
  plan.entries = std::move(entries);
  plan.newSize = at;
  return plan;
}

}  // namespace lod
