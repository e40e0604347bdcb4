#include "lod/archive/entry_record.h"

#include <algorithm>
#include <cstring>

namespace lod {

namespace {

std::vector<std::uint8_t> EncodeRecords(std::vector<TLodEntry>::const_iterator begin,
                                        std::vector<TLodEntry>::const_iterator end) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - begin) * kRecordSize);
  rtl::ByteWriter out(bytes);
  for (auto entry = begin; entry != end; ++entry) EncodeEntry(*entry, out);
  return bytes;
}

}  // namespace

std::string TLodEntry::NameText() const { return std::string(NameView()); }

std::string_view TLodEntry::NameView() const {
  const void* zero = std::memchr(Name.data(), 0, Name.size());
  const std::size_t length =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - Name.data()) : Name.size();
  return std::string_view(reinterpret_cast<const char*>(Name.data()), length);
}

void TLodEntry::SetName(const std::string& name) {
  // Cleared first, so that nothing of a longer earlier name remains; the copy takes at most 15
  // bytes, which keeps the last one zero.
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
  // The whole record is checked once; the reads inside it then need no checks of their own.
  rtl::ByteReader record(reader.Bytes(kRecordSize));
  TLodEntry entry;
  std::memcpy(entry.Name.data(), record.Bytes(kNameSize).data(), kNameSize);
  entry.Offset = record.I32();
  entry.Size = record.I32();
  entry.Type = record.I32();
  entry.PackedSize = record.I32();
  return entry;
}

std::vector<std::uint8_t> EncodeTable(const std::vector<TLodEntry>& entries) {
  return EncodeRecords(entries.begin(), entries.end());
}

std::vector<RecordRun> EncodeChangedRecords(const std::vector<TLodEntry>& before, const std::vector<TLodEntry>& table) {
  // Most of a large table stays as it is: equal records are passed over a block at a time.
  constexpr std::size_t kBlock = 64;
  const auto changed = [&](std::size_t i) { return i >= before.size() || !SameRecords(&table[i], &before[i], 1); };
  std::vector<RecordRun> runs;
  std::size_t i = 0;
  while (i < table.size()) {
    if (i + kBlock <= before.size() && i + kBlock <= table.size() && SameRecords(&table[i], &before[i], kBlock)) {
      i += kBlock;
      continue;
    }
    if (!changed(i)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < table.size() && changed(end)) ++end;
    const auto from = table.begin() + static_cast<std::ptrdiff_t>(i);
    runs.push_back(RecordRun{i, EncodeRecords(from, from + static_cast<std::ptrdiff_t>(end - i))});
    i = end;
  }
  return runs;
}

}  // namespace lod
