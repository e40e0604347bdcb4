#pragma once
// The archive's on-disk records. All integers are 32-bit little-endian; records are encoded
// field by field so that the bytes never depend on the compiler's layout or byte order.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rtl/byte_reader.h"
#include "rtl/byte_writer.h"

namespace lod {

inline constexpr std::uint32_t kLodSignature = 0x444F4C;  // "LOD" and a zero byte
inline constexpr std::int32_t kLodVersion = 200;
inline constexpr std::int32_t kHeaderSize = 92;
inline constexpr std::int32_t kHeaderFieldsSize = 12;
inline constexpr std::int32_t kRecordSize = 32;
inline constexpr std::int32_t kNameSize = 16;
inline constexpr std::int32_t kEmptyTableRecords = 10000;
inline constexpr std::int32_t kEmptyArchiveSize = kHeaderSize + kEmptyTableRecords * kRecordSize;

struct TLodHeader {
  std::uint32_t Signature = 0;
  std::int32_t Version = 0;
  std::int32_t Count = 0;
};

struct TLodEntry {
  std::array<std::uint8_t, kNameSize> Name{};
  std::int32_t Offset = 0;
  std::int32_t Size = 0;
  std::int32_t Type = 0;
  std::int32_t PackedSize = 0;

  // PackedSize when the data is a zlib stream, else Size.
  std::int32_t StoredLength() const { return PackedSize != 0 ? PackedSize : Size; }
  // The name up to its first zero byte, never past the 16 name bytes.
  std::string NameText() const;
  // The same, without a copy; valid while the record lives.
  std::string_view NameView() const;
  // The name followed by zero bytes; the caller has checked that it fits.
  void SetName(const std::string& name);
};

// Whether `count` records from `a` hold the same bytes as those from `b`, in one compare of
// their bytes: a record has no padding, so that is the same as comparing them field by field.
inline bool SameRecords(const TLodEntry* a, const TLodEntry* b, std::size_t count) {
  static_assert(std::has_unique_object_representations_v<TLodEntry>);
  return std::memcmp(a, b, count * sizeof(TLodEntry)) == 0;
}

std::array<std::uint8_t, kHeaderFieldsSize> EncodeHeader(const TLodHeader& header);
TLodHeader DecodeHeader(rtl::ByteReader& reader);

void EncodeEntry(const TLodEntry& entry, rtl::ByteWriter& out);
TLodEntry DecodeEntry(rtl::ByteReader& reader);

std::vector<std::uint8_t> EncodeTable(const std::vector<TLodEntry>& entries);

// Consecutive records of a table, encoded, from the record at `first` on.
struct RecordRun {
  std::size_t first = 0;
  std::vector<std::uint8_t> bytes;
};
// The records of `table` that differ from the record at the same index in `before`, encoded in
// runs of consecutive ones; the records past the end of `before` all count as changed.
std::vector<RecordRun> EncodeChangedRecords(const std::vector<TLodEntry>& before, const std::vector<TLodEntry>& table);

}  // namespace lod
