#include "lod/archive/lod.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "lod/archive/archive_hold.h"
#include "lod/archive/archive_table.h"
#include "lod/archive/archive_update.h"
#include "lod/archive/backup.h"
#include "lod/archive/compression.h"
#include "lod/archive/entry_name.h"
#include "lod/archive/entry_type.h"
#include "lod/archive/extraction.h"
#include "lod/archive/store_plan.h"
#include "lod/archive/table_check.h"
#include "lod/picture/picture_record.h"
#include "rtl/exception.h"

namespace lod {

namespace {

constexpr std::size_t kMaxNameLength = kNameSize - 1;

std::int64_t TableEnd(std::size_t count) { return kHeaderSize + static_cast<std::int64_t>(count) * kRecordSize; }

// The bytes at the offset as the file will hold them once the patches before are written: a
// later store of one change may move what an earlier one placed. `fileSize` is the file's
// size, which nothing changes before the update.
std::vector<std::uint8_t> ReadPatched(rtl::TStream& file, std::int64_t fileSize, const std::vector<Patch>& patches,
                                      std::int64_t offset, std::int32_t length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
  const std::int64_t end = offset + length;
  const std::int64_t inFile = std::min(end, fileSize) - offset;
  if (inFile > 0) {
    const std::vector<std::uint8_t> old = ReadArchiveBytes(file, offset, inFile);
    std::copy(old.begin(), old.end(), bytes.begin());
  }
  OverlayPatches(bytes, offset, patches);
  return bytes;
}

// The stored bytes of a store: a zlib stream when that is shorter, else the data itself.
struct Stored {
  std::span<const std::uint8_t> data;
  std::optional<rtl::TPageBuffer> packed;

  std::span<const std::uint8_t> Bytes() const { return packed ? packed->Bytes() : data; }
};

}  // namespace

TByteDynArray EmptyArchiveBytes() {
  TByteDynArray bytes(kEmptyArchiveSize, 0);
  const auto header = EncodeHeader(TLodHeader{kLodSignature, kLodVersion, 0});
  std::copy(header.begin(), header.end(), bytes.begin());
  return bytes;
}

void TLOD::Open() {
  entriesAsInFile_ = false;
  try {
    const auto file = OpenArchiveForReading(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone, WaitWhileInUse);
    ArchiveTable table = ReadArchiveTable(*file, FileName);
    SortEntries(table.entries);
    Header = table.header;
    Entries = std::move(table.entries);
  } catch (...) {
    Header.Count = 0;
    Entries.clear();
    throw;
  }
}

void TLOD::OpenHeaderOnly() {
  Entries.clear();
  entriesAsInFile_ = false;
  try {
    const auto file = OpenArchiveForReading(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone, WaitWhileInUse);
    Header = ReadCheckedHeader(*file, FileName);
  } catch (...) {
    Header.Count = 0;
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
  entriesAsInFile_ = false;
}

int TLOD::Find(std::string_view name) const { return FindEntry(Entries, name); }

StoreRequest TypedByName(std::span<const std::uint8_t> data, const std::string& name) {
  return StoreRequest{data, name, EntryTypeFor(name, data)};
}

void TLOD::StoreTyped(std::span<const std::uint8_t> data, const std::string& name, std::int32_t entryType) {
  StoreAll({StoreRequest{data, name, entryType}}, std::nullopt);
}

// Each store is planned on the table that the one before leaves, and all of them are written
// in one update: the entries that moved out of a growing table's way, the stored bytes, the
// header and the table. The journal makes their order irrelevant to safety.
void TLOD::StoreAll(const std::vector<StoreRequest>& requests, const std::optional<FileAppend>& append) {
  for (const StoreRequest& request : requests) {
    if (request.name.size() > kMaxNameLength) {
      rtl::RaiseAssertion("File name length must not exceed 15 symbols", "Lod", 473);
    }
    if (request.data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      rtl::RaiseRangeError();
    }
  }
  std::vector<Stored> stored;
  for (const StoreRequest& request : requests) stored.push_back(Stored{request.data, CompressIfShorter(request.data)});

  ArchiveHold hold(*this, HoldKind::Writing);
  rtl::TStream& file = hold.File();
  if (!entriesAsInFile_) RefuseDuplicateNames(Entries, FileName, "stored");
  std::vector<TLodEntry> entries;
  entries.reserve(Entries.size() + requests.size());  // so that no store's insert moves it all again
  entries.assign(Entries.begin(), Entries.end());
  const std::int64_t fileSize = file.Size();
  std::int64_t endOfFile = fileSize;
  std::vector<Patch> patches;
  std::deque<std::vector<std::uint8_t>> moved;  // stays where it is while patches point into it
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const NewEntry entry{requests[i].name, requests[i].type, static_cast<std::int32_t>(requests[i].data.size()),
                         static_cast<std::int32_t>(stored[i].Bytes().size()), stored[i].packed.has_value()};
    StorePlan plan = PlanStore(std::move(entries), entry, endOfFile);
    for (const DataMove& move : plan.moves) {
      moved.push_back(ReadPatched(file, fileSize, patches, move.from, move.length));
      patches.push_back(Patch{move.to, moved.back()});
    }
    patches.push_back(Patch{plan.dataOffset, stored[i].Bytes()});
    endOfFile = std::max(endOfFile, TableEnd(plan.entries.size()));
    for (const Patch& patch : patches) {
      endOfFile = std::max(endOfFile, patch.offset + static_cast<std::int64_t>(patch.bytes.size()));
    }
    entries = std::move(plan.entries);
  }
  TLodHeader header = Header;
  header.Count = static_cast<std::int32_t>(entries.size());
  const auto headerBytes = EncodeHeader(header);
  patches.push_back(Patch{0, headerBytes});
  const std::vector<RecordRun> records =
      entriesAsInFile_ ? EncodeChangedRecords(Entries, entries) : std::vector<RecordRun>{{0, EncodeTable(entries)}};
  for (const RecordRun& run : records) {
    patches.push_back(Patch{kHeaderSize + static_cast<std::int64_t>(run.first) * kRecordSize, run.bytes});
  }
  UpdateArchive(file, FileName, std::move(patches), std::nullopt, append ? &*append : nullptr);
  Header = header;
  Entries = std::move(entries);
  entriesAsInFile_ = true;
}

std::size_t TLOD::Remove(const std::vector<std::string>& names) {
  ArchiveHold hold(*this, HoldKind::Writing);
  rtl::TStream& file = hold.File();
  std::vector<TLodEntry> entries = Entries;
  // Both records of a name would go, and only one of them has been backed up.
  if (!entriesAsInFile_) RefuseDuplicateNames(entries, FileName, "removed");
  std::erase_if(entries, [&names](const TLodEntry& entry) {
    return std::any_of(names.begin(), names.end(),
                       [&entry](const std::string& name) { return lod::CompareEntryName(entry, name) == 0; });
  });
  const std::size_t removed = Entries.size() - entries.size();
  if (removed == 0) return 0;
  TLodHeader header = Header;
  header.Count = static_cast<std::int32_t>(entries.size());
  // The records that went leave zeros behind, as an empty table area holds.
  std::vector<std::uint8_t> records = EncodeTable(entries);
  records.resize(records.size() + removed * kRecordSize, 0);
  const auto headerBytes = EncodeHeader(header);
  UpdateArchive(file, FileName, {Patch{0, headerBytes}, Patch{kHeaderSize, records}});
  Header = header;
  Entries = std::move(entries);
  entriesAsInFile_ = true;
  return removed;
}

void TLOD::Store(std::span<const std::uint8_t> data, const std::string& name) {
  StoreTyped(data, name, EntryTypeFor(name, data));
}

void TLOD::StoreBitmap(rtl::TBitmap& bitmap, const std::string& name) {
  const TPictureRecord record = BitmapToRecord(bitmap);
  StoreTyped(record.Data, name, record.EntryType);
}

void TLOD::Extract(std::int32_t index, const std::string& fileName) {
  if (index < 0 || static_cast<std::size_t>(index) >= Entries.size()) {
    rtl::Raise<ELodException>("List index out of bounds (" + std::to_string(index) + ")");
  }
  const TLodEntry& entry = Entries[static_cast<std::size_t>(index)];
  if (hold_ != nullptr) {
    LastData = ReadEntryData(hold_->File(), entry);
  } else {
    LastData =
        ReadEntryData(*OpenArchiveFile(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite, WaitWhileInUse), entry);
  }
  if (!fileName.empty()) support::ReplaceFileBytes(fileName, LastData);
}

void TLOD::BackupEntryOrFail(const std::string& name, bool overwrite) {
  // The entry is read through the hold of the action that replaces or removes it, so that the
  // backup holds exactly what that action replaces.
  const ArchiveHold hold(*this, HoldKind::Reading);
  const int index = Find(name);
  if (index < 0) return;
  const std::string path = BackupPath(FileName, name);
  if (!overwrite && support::IsExistingFile(path)) return;
  Extract(index, "");
  WriteBackup(FileName, name, LastData, overwrite);
}

}  // namespace lod
