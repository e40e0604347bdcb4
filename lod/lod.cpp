#include "lod/lod.h"

#include <limits>

#include "lod/archive_table.h"
#include "lod/compression.h"
#include "lod/entry_name.h"
#include "lod/entry_type.h"
#include "lod/store_plan.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"

namespace lod {

namespace {

constexpr std::size_t kMaxNameLength = kNameSize - 1;

void CopyData(rtl::TStream& file, const DataMove& move) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(move.length));
  file.SeekExactly(move.from);
  file.ReadBuffer(bytes.data(), move.length);
  file.SeekExactly(move.to);
  file.WriteBuffer(bytes.data(), move.length);
}

// Old table stays valid until the last write: moved copies and new bytes first, then the
// header and the table that point at them.
void WritePlan(rtl::TStream& file, const StorePlan& plan, const TByteDynArray& stored, TLodHeader& header) {
  for (const DataMove& move : plan.moves) CopyData(file, move);
  file.SeekExactly(plan.dataOffset);
  file.WriteBuffer(stored.data(), static_cast<std::int32_t>(stored.size()));
  header.Count = static_cast<std::int32_t>(plan.entries.size());
  const auto headerBytes = EncodeHeader(header);
  file.SeekExactly(0);
  file.WriteBuffer(headerBytes.data(), kHeaderFieldsSize);
  const std::vector<std::uint8_t> table = EncodeTable(plan.entries);
  file.SeekExactly(kHeaderSize);
  file.WriteBuffer(table.data(), static_cast<std::int32_t>(table.size()));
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
    rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    ArchiveTable table = ReadArchiveTable(file, FileName);
    Header = table.header;
    Entries = std::move(table.entries);
  } catch (...) {
    Header.Count = 0;
    Entries.clear();
    throw;
  }
}

void TLOD::CreateEmpty() {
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

void TLOD::StoreTyped(const TByteDynArray& data, const std::string& name, std::int32_t entryType) {
  if (name.size() > kMaxNameLength) rtl::RaiseAssertion("File name length must not exceed 15 symbols", "Lod", 473);
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) rtl::RaiseRangeError();
  const std::optional<TByteDynArray> packed = CompressIfShorter(data);
  const TByteDynArray& stored = packed ? *packed : data;

  rtl::TFileStream file(FileName, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  // Another run may have stored since this one opened the archive: plan from the table as
  // it is now, read under the exclusive lock, so that no run drops another's entry.
  ArchiveTable table = ReadArchiveTable(file, FileName);
  const NewEntry entry{name, entryType, static_cast<std::int32_t>(data.size()),
                       static_cast<std::int32_t>(stored.size()), packed.has_value()};
  StorePlan plan = PlanStore(std::move(table.entries), entry, file.Size());
  WritePlan(file, plan, stored, table.header);
  Header = table.header;
  Entries = std::move(plan.entries);
}

void TLOD::Store(const TByteDynArray& data, const std::string& name) {
  StoreTyped(data, name, EntryTypeFor(name, data));
}

}  // namespace lod

