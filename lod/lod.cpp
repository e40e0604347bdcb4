#include "lod/lod.h"

#include <algorithm>
#include <limits>

#include "lod/archive_table.h"
#include "lod/archive_update.h"
#include "lod/compression.h"
#include "lod/entry_name.h"
#include "lod/entry_type.h"
#include "lod/store_plan.h"
#include "lod/table_check.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"

namespace lod {

namespace {

constexpr std::size_t kMaxNameLength = kNameSize - 1;

// Writes entries moved out of the growing table's way, the stored bytes, the header and the
// table. The journal makes their order irrelevant to safety.
void WriteStore(rtl::TStream& file, const std::string& fileName, const StorePlan& plan,
                std::span<const std::uint8_t> stored, const TLodHeader& header) {
  std::vector<std::vector<std::uint8_t>> moved;
  for (const DataMove& move : plan.moves) moved.push_back(ReadArchiveBytes(file, move.from, move.length));
  const auto headerBytes = EncodeHeader(header);
  const std::vector<std::uint8_t> table = EncodeTable(plan.entries);
  std::vector<Patch> patches;
  for (std::size_t i = 0; i < moved.size(); ++i) patches.push_back(Patch{plan.moves[i].to, moved[i]});
  patches.push_back(Patch{plan.dataOffset, stored});
  patches.push_back(Patch{0, headerBytes});
  patches.push_back(Patch{kHeaderSize, table});
  UpdateArchive(file, fileName, std::move(patches));
}

ArchiveTable ReadSortedTable(rtl::TStream& file, const std::string& fileName) {
  ArchiveTable table = ReadArchiveTable(file, fileName);
  SortEntries(table.entries);
  return table;
}

// A journal left beside the archive means a store did not finish: it is undone under the
// exclusive lock before anyone reads the table.
ArchiveTable ReadTableForReading(const std::string& fileName) {
  {
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    if (!HasJournal(fileName)) return ReadSortedTable(file, fileName);
  }
  {
    rtl::TFileStream file(fileName, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    RecoverArchive(file, fileName);
  }
  rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  return ReadSortedTable(file, fileName);
}

}  // namespace

TByteDynArray EmptyArchiveBytes() {
  TByteDynArray bytes(kEmptyArchiveSize, 0);
  const auto header = EncodeHeader(TLodHeader{kLodSignature, kLodVersion, 0});
  std::copy(header.begin(), header.end(), bytes.begin());
  return bytes;
}

void WriteEmptyArchive(const std::string& fileName) { support::WriteFileBytes(fileName, EmptyArchiveBytes()); }

void TLOD::Open() {
  try {
    ArchiveTable table = ReadTableForReading(FileName);
    Header = table.header;
    Entries = std::move(table.entries);
  } catch (...) {
    Header.Count = 0;
    Entries.clear();
    throw;
  }
}

void TLOD::CreateEmpty() {
  // A journal without its archive belongs to no file that will ever be there again.
  DiscardJournal(FileName);
  if (!support::WriteNewFileBytes(FileName, EmptyArchiveBytes())) {
    Open();
    return;
  }
  Header = TLodHeader{kLodSignature, kLodVersion, 0};
  Entries.clear();
}

int TLOD::CompareEntryName(const TLodEntry& entry, std::string_view name) {
  return lod::CompareEntryName(entry, name);
}

int TLOD::Find(std::string_view name) const { return FindEntry(Entries, name); }

void TLOD::StoreTyped(std::span<const std::uint8_t> data, const std::string& name, std::int32_t entryType) {
  if (name.size() > kMaxNameLength) rtl::RaiseAssertion("File name length must not exceed 15 symbols", "Lod", 473);
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) rtl::RaiseRangeError();
  const std::optional<rtl::TPageBuffer> packed = CompressIfShorter(data);
  const std::span<const std::uint8_t> stored = packed ? packed->Bytes() : data;

  rtl::TFileStream file(FileName, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  RecoverArchive(file, FileName);
  // Another run may have stored since this one opened the archive: plan from the table as
  // it is now, read under the exclusive lock, so that no run drops another's entry.
  ArchiveTable table = ReadSortedTable(file, FileName);
  RefuseDuplicateNames(table.entries, FileName, "stored");
  const NewEntry entry{name, entryType, static_cast<std::int32_t>(data.size()),
                       static_cast<std::int32_t>(stored.size()), packed.has_value()};
  StorePlan plan = PlanStore(std::move(table.entries), entry, file.Size());
  TLodHeader header = table.header;
  header.Count = static_cast<std::int32_t>(plan.entries.size());
  WriteStore(file, FileName, plan, stored, header);
  Header = header;
  Entries = std::move(plan.entries);
}

std::size_t TLOD::Remove(const std::vector<std::string>& names) {
  rtl::TFileStream file(FileName, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  RecoverArchive(file, FileName);
  ArchiveTable table = ReadSortedTable(file, FileName);
  // Both records of a name would go, and only one of them has been backed up.
  RefuseDuplicateNames(table.entries, FileName, "removed");
  const std::size_t before = table.entries.size();
  std::erase_if(table.entries, [&names](const TLodEntry& entry) {
    return std::any_of(names.begin(), names.end(),
                       [&entry](const std::string& name) { return lod::CompareEntryName(entry, name) == 0; });
  });
  const std::size_t removed = before - table.entries.size();
  if (removed == 0) return 0;
  TLodHeader header = table.header;
  header.Count = static_cast<std::int32_t>(table.entries.size());
  // The records that went leave zeros behind, as an empty table area holds.
  std::vector<std::uint8_t> records = EncodeTable(table.entries);
  records.resize(records.size() + removed * kRecordSize, 0);
  const auto headerBytes = EncodeHeader(header);
  UpdateArchive(file, FileName, {Patch{0, headerBytes}, Patch{kHeaderSize, records}});
  Header = header;
  Entries = std::move(table.entries);
  return removed;
}

void TLOD::Store(std::span<const std::uint8_t> data, const std::string& name) {
  StoreTyped(data, name, EntryTypeFor(name, data));
}

}  // namespace lod

