/*
 * Decodes an archive's header and entry records from a stream. ReadHeader checks the signature,
 * and TableBytes turns the count into a byte length or raises. The records are then read as one
 * block and decoded in file order.
 */
#include "lod/archive_table.h"

#include <algorithm>
#include <limits>

#include "lod/lod_exception.h"
#include "rtl/exception.h"
#include "support/byte_reader.h"
#include "support/checked_math.h"

namespace lod {

namespace {

TLodHeader ReadHeader(rtl::TStream& stream, const std::string& fileName) {
  std::uint8_t raw[kHeaderFieldsSize];
  stream.SeekExactly(0);
  stream.ReadBuffer(raw, kHeaderFieldsSize);
  support::ByteReader reader(raw);
  const TLodHeader header = DecodeHeader(reader);
  if (header.Signature != kLodSignature) {
    rtl::Raise<ELodException>("The file \"" + fileName + "\" is not a LOD archive");
  }
  return header;
}

// The table must fit in the file, and in the 2 GiB that 32-bit offsets can address.
std::int32_t TableBytes(std::int32_t count, std::int64_t fileSize) {
  const std::optional<std::int64_t> bytes = support::CheckedMul<std::int64_t>(count, kRecordSize);
  const std::int64_t limit = std::min<std::int64_t>(fileSize, std::numeric_limits<std::int32_t>::max());
  // A 156-byte file leaves 64 bytes after the header, so a count of 2 passes and 3 (96 bytes)
  // raises. A file under 92 bytes raises even with a count of 0.
  if (count < 0 || !bytes || *bytes > limit - kHeaderSize) rtl::RaiseReadError();
  return static_cast<std::int32_t>(*bytes);
}

}  // namespace

ArchiveTable ReadArchiveTable(rtl::TStream& stream, const std::string& fileName) {
  ArchiveTable table;
  table.header = ReadHeader(stream, fileName);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(TableBytes(table.header.Count, stream.Size())));
  // ReadHeader consumes kHeaderFieldsSize bytes, so the table's start is sought rather than taken
  // from the current position.
  stream.SeekExactly(kHeaderSize);
  stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  support::ByteReader reader(bytes);
  table.entries.reserve(static_cast<std::size_t>(table.header.Count));
  for (std::int32_t i = 0; i < table.header.Count; ++i) table.entries.push_back(DecodeEntry(reader));
  return table;
}

}  // namespace lod
