#include "lod/archive/store_plan.h"

#include <algorithm>
#include <limits>

#include "lod/archive/data_range.h"
#include "lod/archive/entry_name.h"
#include "lod/archive/lod_exception.h"
#include "rtl/exception.h"

namespace lod {

namespace {

constexpr std::int64_t kMaxArchiveSize = std::numeric_limits<std::int32_t>::max();

std::int64_t TableEnd(std::size_t count) { return kHeaderSize + static_cast<std::int64_t>(count) * kRecordSize; }

// A growing table takes over the bytes from its old end to its new one. Records whose bytes
// lie there move to the end of the file first; records without bytes, or whose bytes are
// not in the file, stay exactly as they are.
void ClearTableGrowth(StorePlan& plan, const DataRange& takenOver, std::int64_t endOfFile, std::int64_t& end) {
  std::vector<std::size_t> inTheWay;
  for (std::size_t j = 0; j < plan.entries.size(); ++j) {
    const TLodEntry& e = plan.entries[j];
    if (j != plan.index && RangeOf(e).Overlaps(takenOver) && LiesInsideFile(e, endOfFile)) inTheWay.push_back(j);
  }
  std::sort(inTheWay.begin(), inTheWay.end(),
            [&](std::size_t a, std::size_t b) { return plan.entries[a].Offset < plan.entries[b].Offset; });
  for (std::size_t j : inTheWay) {
    TLodEntry& moved = plan.entries[j];
    const std::int32_t length = moved.StoredLength();
    plan.moves.push_back(DataMove{moved.Offset, end, length});
    moved.Offset = static_cast<std::int32_t>(std::min(end, kMaxArchiveSize));
    end += length;
  }
}

// The old bytes can take the new ones only when they are really there, outside the table,
// and no other record shares them.
bool OldBytesReusable(const StorePlan& plan, const TLodEntry& old, std::int64_t tableEnd, std::int64_t endOfFile) {
  return LiesInsideFile(old, endOfFile) && old.Offset >= tableEnd &&
         !OtherRecordOverlaps(plan.entries, plan.index, RangeOf(old), endOfFile);
}

// Growing in place must not reach another record: neither its start nor any byte it holds.
bool GrowthReachesOther(const StorePlan& plan, const DataRange& grown, std::int64_t endOfFile) {
  for (std::size_t j = 0; j < plan.entries.size(); ++j) {
    const TLodEntry& e = plan.entries[j];
    if (j == plan.index || !LiesInsideFile(e, endOfFile)) continue;
    if ((e.Offset > grown.begin && e.Offset < grown.end) || RangeOf(e).Overlaps(grown)) return true;
  }
  return false;
}

std::int64_t ChooseOffset(const StorePlan& plan, const TLodEntry& old, bool isNew, const NewEntry& entry,
                          std::int64_t tableEnd, std::int64_t endOfFile, std::int64_t end) {
  if (isNew) return end;
  const std::int32_t oldLength = old.StoredLength();
  const bool reusable = OldBytesReusable(plan, old, tableEnd, endOfFile);
  if (oldLength >= entry.storedLength) return reusable ? old.Offset : end;
  if (oldLength == 0 || !reusable) return end;
  const DataRange grown{old.Offset, std::int64_t{old.Offset} + entry.storedLength};
  return GrowthReachesOther(plan, grown, endOfFile) ? end : old.Offset;
}

}  // namespace

StorePlan PlanStore(std::vector<TLodEntry> entries, const NewEntry& entry, std::int64_t endOfFile) {
  StorePlan plan;
  const int found = FindEntry(entries, entry.name);
  const bool isNew = found < 0;
  const std::int64_t oldTableEnd = TableEnd(entries.size());
  plan.index = static_cast<std::size_t>(isNew ? -1 - found : found);
  if (isNew) entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(plan.index), TLodEntry{});
  const TLodEntry old = entries[plan.index];
  plan.entries = std::move(entries);

  const std::int64_t tableEnd = TableEnd(plan.entries.size());
  std::int64_t end = std::max(endOfFile, tableEnd);
  if (tableEnd > oldTableEnd) ClearTableGrowth(plan, DataRange{oldTableEnd, tableEnd}, endOfFile, end);
  plan.dataOffset = ChooseOffset(plan, old, isNew, entry, tableEnd, endOfFile, end);
  end = std::max(end, plan.dataOffset + entry.storedLength);
  if (end > kMaxArchiveSize) rtl::Raise<ELodException>("The archive cannot grow beyond 2 GiB");

  TLodEntry& record = plan.entries[plan.index];
  record.SetName(entry.name);
  record.Offset = static_cast<std::int32_t>(plan.dataOffset);
  record.Size = entry.size;
  record.Type = entry.type;
  record.PackedSize = entry.compressed ? entry.storedLength : 0;
  return plan;
}

}  // namespace lod
