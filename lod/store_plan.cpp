/*
 * Plans a store without touching the file: the new table, the data to move and the place for the
 * new bytes. The entry is found or inserted first, because the record count fixes where the table
 * ends. Data in the table's way is then sent to the end, and only after that is the entry's own
 * place chosen, since those moves push the end further out.
 */
#include "lod/store_plan.h"

#include <algorithm>
#include <limits>

#include "lod/entry_name.h"
#include "lod/lod_exception.h"
#include "rtl/exception.h"

namespace lod {

namespace {

constexpr std::int64_t kMaxArchiveSize = std::numeric_limits<std::int32_t>::max();

// Three records end at 92 + 3 x 32 = 188.
std::int64_t TableEnd(std::size_t count) {
  return kHeaderSize + static_cast<std::int64_t>(count) * kRecordSize;
}

// Moves every entry other than `skip` whose bytes start inside the table area to the end.
void ClearTableArea(StorePlan& plan, std::int64_t tableEnd, std::int64_t endOfFile, std::int64_t& end) {
  std::vector<std::size_t> inTheWay;
  for (std::size_t j = 0; j < plan.entries.size(); ++j) {
    if (j != plan.index && plan.entries[j].Offset < tableEnd) inTheWay.push_back(j);
  }
  // Sorted by offset, so the moved data keeps its file order whatever the order of the table.
  std::sort(inTheWay.begin(), inTheWay.end(),
            [&](std::size_t a, std::size_t b) { return plan.entries[a].Offset < plan.entries[b].Offset; });
  for (std::size_t j : inTheWay) {
    TLodEntry& moved = plan.entries[j];
    const std::int32_t length = moved.StoredLength();
    // Checked against the file's real length, not the growing `end`, because the move has to read
    // these bytes.
    if (length < 0 || moved.Offset < 0 || std::int64_t{moved.Offset} + length > endOfFile) rtl::RaiseReadError();
    if (length > 0) plan.moves.push_back(DataMove{moved.Offset, end, length});
    // The clamp only keeps the cast in range; an `end` past the limit never shrinks again, so
    // PlanStore refuses the plan.
    moved.Offset = static_cast<std::int32_t>(std::min(end, kMaxArchiveSize));
    end += length;
  }
}

bool OtherDataStartsWithin(const std::vector<TLodEntry>& entries, std::int64_t from, std::int64_t to) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const TLodEntry& e) { return e.Offset > from && e.Offset < to; });
}

// Replaced data stays in place when it is no longer than the old, or when no other entry starts
// inside the longer range. Old data at 1000 growing from 50 to 80 bytes goes to the end if another
// entry starts at 1001 to 1079.
std::int64_t ChooseOffset(const TLodEntry& old, bool isNew, const NewEntry& entry, std::int64_t tableEnd,
                          std::int64_t end, const std::vector<TLodEntry>& entries) {
  if (isNew) return end;
  const std::int32_t oldLength = old.StoredLength();
  std::int64_t offset = old.Offset;
  if (oldLength < entry.storedLength) {
    if (oldLength <= 0 || OtherDataStartsWithin(entries, old.Offset, std::int64_t{old.Offset} + entry.storedLength)) {
      offset = end;
    }
  }
  return offset < tableEnd ? end : offset;
}

}  // namespace

StorePlan PlanStore(std::vector<TLodEntry> entries, const NewEntry& entry, std::int64_t endOfFile) {
  StorePlan plan;
  const int found = FindEntry(entries, entry.name);
  const bool isNew = found < 0;
  // A negative result carries the insertion place: -1 means index 0, -3 means index 2.
  plan.index = static_cast<std::size_t>(isNew ? -1 - found : found);
  if (isNew) entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(plan.index), TLodEntry{});
  const TLodEntry old = entries[plan.index];
  plan.entries = std::move(entries);

  const std::int64_t tableEnd = TableEnd(plan.entries.size());
  // In a file shorter than its table, appended data must still start behind the table.
  std::int64_t end = std::max(endOfFile, tableEnd);
  ClearTableArea(plan, tableEnd, endOfFile, end);
  plan.dataOffset = ChooseOffset(old, isNew, entry, tableEnd, end, plan.entries);
  // The last data in the file may grow in place beyond the old end, so the limit is tested on
  // whichever end is further.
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
