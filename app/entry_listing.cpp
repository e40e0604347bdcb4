#include "app/entry_listing.h"

#include <cstdio>

#include "app/printable_name.h"

namespace app {

namespace {

std::string FormatLine(const std::string& name, const std::string& type, const std::string& size,
                       const std::string& packed, const std::string& offset) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %11s %11s %11s %11s\n", type.c_str(), size.c_str(), packed.c_str(),
                offset.c_str());
  return name + std::string(name.size() < 16 ? 16 - name.size() : 0, ' ') + numbers;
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
