/*
 * Turns the header and the table records into archive bytes and back, one field at a time with the
 * low byte first, so the layout depends on neither the machine's byte order nor struct padding.
 * Each encoder and its decoder must keep the same positions. Values are not checked here, so a
 * damaged table decodes to whatever it holds.
 */
#include "lod/entry_record.h"

#include <algorithm>
#include <cstring>

namespace lod {

namespace {

// 0x01020304 is stored as 04 03 02 01, and GetInt rebuilds it from the last byte down.
void PutInt(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetInt(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

// A name with no zero byte gives the whole field and reads no further.
std::string TLodEntry::NameText() const {
  const auto end = std::find(Name.begin(), Name.end(), 0);
  return std::string(Name.begin(), end);
}

// Clearing first removes the tail of a longer old name. At most kNameSize - 1 bytes are copied, so
// a long name is cut and a terminator remains.
void TLodEntry::SetName(const std::string& name) {
  Name.fill(0);
  std::memcpy(Name.data(), name.data(), std::min<std::size_t>(name.size(), kNameSize - 1));
}

std::array<std::uint8_t, kHeaderFieldsSize> EncodeHeader(const TLodHeader& header) {
  std::array<std::uint8_t, kHeaderFieldsSize> bytes{};
  PutInt(&bytes[0], header.Signature);
  PutInt(&bytes[4], static_cast<std::uint32_t>(header.Version));
  PutInt(&bytes[8], static_cast<std::uint32_t>(header.Count));
  return bytes;
}

TLodHeader DecodeHeader(const std::uint8_t* bytes) {
  return TLodHeader{GetInt(bytes), static_cast<std::int32_t>(GetInt(bytes + 4)),
                    static_cast<std::int32_t>(GetInt(bytes + 8))};
}

void EncodeEntry(const TLodEntry& entry, std::uint8_t* bytes) {
  std::memcpy(bytes, entry.Name.data(), kNameSize);
  PutInt(bytes + 16, static_cast<std::uint32_t>(entry.Offset));
  PutInt(bytes + 20, static_cast<std::uint32_t>(entry.Size));
  PutInt(bytes + 24, static_cast<std::uint32_t>(entry.Type));
  PutInt(bytes + 28, static_cast<std::uint32_t>(entry.PackedSize));
}

// The whole name field is copied, including what follows the terminator, so encoding the entry
// again gives those bytes back unchanged.
TLodEntry DecodeEntry(const std::uint8_t* bytes) {
  TLodEntry entry;
  std::memcpy(entry.Name.data(), bytes, kNameSize);
  entry.Offset = static_cast<std::int32_t>(GetInt(bytes + 16));
  entry.Size = static_cast<std::int32_t>(GetInt(bytes + 20));
  entry.Type = static_cast<std::int32_t>(GetInt(bytes + 24));
  entry.PackedSize = static_cast<std::int32_t>(GetInt(bytes + 28));
  return entry;
}

std::vector<std::uint8_t> EncodeTable(const std::vector<TLodEntry>& entries) {
  std::vector<std::uint8_t> bytes(entries.size() * kRecordSize);
  for (std::size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], &bytes[i * kRecordSize]);
  return bytes;
}

}  // namespace lod
