#include "lod/compaction.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "lod/archive_table.h"
#include "lod/archive_update.h"
#include "lod/data_range.h"
#include "lod/lod_exception.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"

namespace lod {

namespace {

std::int64_t TableAreaEnd(std::int32_t count) {
  return kHeaderSize + static_cast<std::int64_t>(std::max(count, kEmptyTableRecords)) * kRecordSize;
}

std::vector<std::uint8_t> CompactedBytes(rtl::TStream& file, const std::string& path, ArchiveTable table) {
  const std::int64_t fileEnd = file.Size();
  std::vector<std::uint8_t> out = ReadArchiveBytes(file, 0, kHeaderSize);  // keeps the reserved bytes
  const auto tableAreaEnd = static_cast<std::size_t>(TableAreaEnd(table.header.Count));
  // Without unused space the archive is at most as long as it was, but for a short table area.
  out.reserve(std::max(tableAreaEnd, static_cast<std::size_t>(fileEnd)));
  out.resize(tableAreaEnd, 0);
  // Records that share their bytes keep sharing them.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> placed;
  for (TLodEntry& entry : table.entries) {
    if (!LiesInsideFile(entry, fileEnd)) {
      rtl::Raise<ELodException>("The entry \"" + entry.NameText() + "\" of \"" + path +
                                "\" claims bytes outside the file; the archive was not compacted");
    }
    const auto key = std::make_pair(entry.Offset, entry.StoredLength());
    if (const auto found = placed.find(key); found != placed.end()) {
      entry.Offset = found->second;
      continue;
    }
    const std::size_t at = out.size();
    const auto length = static_cast<std::size_t>(entry.StoredLength());
    // Offsets are 32-bit: records that overlap only in part are copied apart, and could pass that.
    if (at + length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) rtl::RaiseRangeError();
    out.resize(at + length);
    file.SeekExactly(entry.Offset);
    file.ReadBuffer(out.data() + at, entry.StoredLength());
    placed.emplace(key, static_cast<std::int32_t>(at));
    entry.Offset = static_cast<std::int32_t>(at);
  }
  const std::vector<std::uint8_t> records = EncodeTable(table.entries);
  std::copy(records.begin(), records.end(), out.begin() + kHeaderSize);
  return out;
}

}  // namespace

// Rewritten in place under the journal, like a store: Windows cannot give a file that is held
// open the name of another, and letting go of it first would let a store slip in and be lost.
CompactionResult CompactArchive(const std::string& path) {
  rtl::TFileStream file(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  RecoverArchive(file, path);
  ArchiveTable table = ReadArchiveTable(file, path);
  const std::vector<std::uint8_t> compacted = CompactedBytes(file, path, std::move(table));
  const CompactionResult result{file.Size(), static_cast<std::int64_t>(compacted.size())};
  UpdateArchive(file, path, {Patch{0, compacted}}, result.newSize);
  return result;
}

}  // namespace lod
