#include "app/entry_listing.h"

#include <cstdio>

namespace app {

namespace {

std::string FormatLine(const std::string& name, const std::string& type, const std::string& size,
                       const std::string& packed, const std::string& offset) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %11s %11s %11s %11s\n", type.c_str(), size.c_str(), packed.c_str(),
                offset.c_str());
  return name + std::string(name.size() < 16 ? 16 - name.size() : 0, ' ') + numbers;
}

std::string PrintableName(const std::string& name) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::string FormatEntryListing(const lod::TLOD& archive, std::int64_t fileSize) {
  std::string text = FormatLine("Name", "Type", "Size", "Packed", "Offset");
  for (const lod::TLodEntry& entry : archive.Entries) {
    text += FormatLine(PrintableName(entry.NameText()), std::to_string(entry.Type), std::to_string(entry.Size),
                       std::to_string(entry.PackedSize), std::to_string(entry.Offset));
  }
  text += std::to_string(archive.Entries.size()) + (archive.Entries.size() == 1 ? " entry, " : " entries, ") +
          std::to_string(fileSize) + " bytes\n";
  return text;
}

}  // namespace app
