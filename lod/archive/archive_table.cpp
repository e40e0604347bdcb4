/*
 * Reads an archive's header and entry table, checking the signature and the count before the count
 * sizes any allocation. The two low-level readers each seek to their own fixed position, so the
 * stream may stand anywhere beforehand. ReadEntries checks nothing itself and relies on
 * TableFitsInFile having accepted the count.
 */
#include "lod/archive/archive_table.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "lod/archive/lod_exception.h"
#include "rtl/byte_reader.h"
#include "rtl/checked_size.h"
#include "rtl/exception.h"

namespace lod {

namespace {

TLodHeader ReadHeader(rtl::TStream& stream, const std::string& fileName) {
  const TLodHeader header = ReadHeaderFields(stream);
  if (header.Signature != kLodSignature) {
    rtl::Raise<ELodException>("The file \"" + fileName + "\" is not a LOD archive");
  }
  return header;
}

void RefuseTableBeyondFile(std::int32_t count, std::int64_t fileSize) {
  if (!TableFitsInFile(count, fileSize)) rtl::RaiseReadError();
}

}  // namespace

bool TableFitsInFile(std::int32_t count, std::int64_t fileSize) {
  const std::optional<std::int64_t> bytes = rtl::CheckedMul<std::int64_t>(count, kRecordSize);
  const std::int64_t limit = std::min<std::int64_t>(fileSize, std::numeric_limits<std::int32_t>::max());
  // The sign is tested separately, because a negative count gives a negative product, which could
  // pass as small enough. The 32-bit limit also covers files larger than 2 GiB.
  return count >= 0 && bytes && *bytes <= limit - kHeaderSize;
}

TLodHeader ReadHeaderFields(rtl::TStream& stream) {
  std::uint8_t raw[kHeaderFieldsSize];
  stream.SeekExactly(0);
  stream.ReadBuffer(raw, kHeaderFieldsSize);
  rtl::ByteReader reader(raw);
  return DecodeHeader(reader);
}

std::vector<TLodEntry> ReadEntries(rtl::TStream& stream, std::int32_t count) {
  // Read over at once, so not zero-filled first.
  const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  stream.SeekExactly(kHeaderSize);
  // The cast loses nothing for a count that TableFitsInFile accepted, since the table then stays
  // below the 32-bit maximum.
  stream.ReadBuffer(bytes.get(), static_cast<std::int32_t>(size));
  rtl::ByteReader reader({bytes.get(), size});
  std::vector<TLodEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) entries.push_back(DecodeEntry(reader));
  return entries;
}

TLodHeader ReadCheckedHeader(rtl::TStream& stream, const std::string& fileName) {
  // The signature comes first, so a foreign file is reported as such and not by whatever its bytes
  // give as a count.
  const TLodHeader header = ReadHeader(stream, fileName);
  RefuseTableBeyondFile(header.Count, stream.Size());
  return header;
}

ArchiveTable ReadArchiveTable(rtl::TStream& stream, const std::string& fileName) {
  ArchiveTable table;
  table.header = ReadCheckedHeader(stream, fileName);
  table.entries = ReadEntries(stream, table.header.Count);
  return table;
}

}  // namespace lod
