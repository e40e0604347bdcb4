#include "lod/archive/entry_record.h"

#include <algorithm>
#include <cstring>

namespace lod {

namespace {

void PutInt(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::string TLodEntry::NameText() const { return std::string(NameView()); }

std::string_view TLodEntry::NameView() const {
  const auto end = std::find(Name.begin(), Name.end(), 0);
  return std::string_view(reinterpret_cast<const char*>(Name.data()), static_cast<std::size_t>(end - Name.begin()));
}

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

TLodHeader DecodeHeader(support::ByteReader& reader) {
  TLodHeader header;
  header.Signature = reader.U32();
  header.Version = reader.I32();
  header.Count = reader.I32();
  return header;
}

void EncodeEntry(const TLodEntry& entry, std::uint8_t* bytes) {
  std::memcpy(bytes, entry.Name.data(), kNameSize);
  PutInt(bytes + 16, static_cast<std::uint32_t>(entry.Offset));
  PutInt(bytes + 20, static_cast<std::uint32_t>(entry.Size));
  PutInt(bytes + 24, static_cast<std::uint32_t>(entry.Type));
  PutInt(bytes + 28, static_cast<std::uint32_t>(entry.PackedSize));
}

TLodEntry DecodeEntry(support::ByteReader& reader) {
  TLodEntry entry;
  const auto name = reader.Bytes(kNameSize);
  std::copy(name.begin(), name.end(), entry.Name.begin());
  entry.Offset = reader.I32();
  entry.Size = reader.I32();
  entry.Type = reader.I32();
  entry.PackedSize = reader.I32();
  return entry;
}

std::vector<std::uint8_t> EncodeTable(const std::vector<TLodEntry>& entries) {
  std::vector<std::uint8_t> bytes(entries.size() * kRecordSize);
  for (std::size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], &bytes[i * kRecordSize]);
  return bytes;
}

}  // namespace lod
