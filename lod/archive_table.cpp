#include "lod/archive_table.h"

#include <algorithm>
#include <limits>

#include "lod/lod_exception.h"
#include "rtl/exception.h"

namespace lod {

ArchiveTable ReadArchiveTable(rtl::TStream& stream, const std::string& fileName) {
  std::uint8_t raw[kHeaderFieldsSize];
  stream.SeekExactly(0);
  stream.ReadBuffer(raw, kHeaderFieldsSize);
  ArchiveTable table;
  table.header = DecodeHeader(raw);
  if (table.header.Signature != kLodSignature) {
    rtl::Raise<ELodException>("The file \"" + fileName + "\" is not a LOD archive");
  }
  // The table must fit in the file, and in the 2 GiB that 32-bit offsets can address.
  const std::int64_t count = table.header.Count;
  const std::int64_t limit = std::min<std::int64_t>(stream.Size(), std::numeric_limits<std::int32_t>::max());
  if (count < 0 || kHeaderSize + count * kRecordSize > limit) rtl::RaiseReadError();

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kRecordSize);
  stream.SeekExactly(kHeaderSize);
  stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  table.entries.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) table.entries.push_back(DecodeEntry(&bytes[i * kRecordSize]));
  return table;
}

}  // namespace lod
