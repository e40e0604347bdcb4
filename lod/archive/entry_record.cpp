#include "lod/archive/entry_record.h"

#include <algorithm>
#include <cstring>

namespace lod {

std::string TLodEntry::NameText() const { return std::string(NameView()); }

std::string_view TLodEntry::NameView() const {
  const void* zero = std::memchr(Name.data(), 0, Name.size());
  const std::size_t length =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - Name.data()) : Name.size();
  return std::string_view(reinterpret_cast<const char*>(Name.data()), length);
}

void TLodEntry::SetName(const std::string& name) {
  Name.fill(0);
  std::memcpy(Name.data(), name.data(), std::min<std::size_t>(name.size(), kNameSize - 1));
}

std::array<std::uint8_t, kHeaderFieldsSize> EncodeHeader(const TLodHeader& header) {
  std::array<std::uint8_t, kHeaderFieldsSize> bytes{};
  rtl::ByteWriter out(bytes);
  out.U32(header.Signature);
  out.I32(header.Version);
  out.I32(header.Count);
  return bytes;
}

TLodHeader DecodeHeader(rtl::ByteReader& reader) {
  TLodHeader header;
  header.Signature = reader.U32();
  header.Version = reader.I32();
  header.Count = reader.I32();
  return header;
}

void EncodeEntry(const TLodEntry& entry, rtl::ByteWriter& out) {
  out.Bytes(entry.Name);
  out.I32(entry.Offset);
  out.I32(entry.Size);
  out.I32(entry.Type);
  out.I32(entry.PackedSize);
}

TLodEntry DecodeEntry(rtl::ByteReader& reader) {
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
  rtl::ByteWriter out(bytes);
  for (const TLodEntry& entry : entries) EncodeEntry(entry, out);
  return bytes;
}

}  // namespace lod
