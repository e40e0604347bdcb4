#include "app/entry_listing.h"

#include <cstdio>

namespace app {

namespace {

std::string FormatLine(const char* name, const std::string& type, const std::string& size,
                       const std::string& packed, const std::string& offset) {
  char line[128];
  std::snprintf(line, sizeof line, "%-16s %11s %11s %11s %11s\n", name, type.c_str(), size.c_str(), packed.c_str(),
                offset.c_str());
  return line;
}

}  // namespace

std::string FormatEntryListing(const lod::TLOD& archive, std::int64_t fileSize) {
  std::string text = FormatLine("Name", "Type", "Size", "Packed", "Offset");
  for (const lod::TLodEntry& entry : archive.Entries) {
    text += FormatLine(entry.NameText().c_str(), std::to_string(entry.Type), std::to_string(entry.Size),
                       std::to_string(entry.PackedSize), std::to_string(entry.Offset));
  }
  text += std::to_string(archive.Entries.size()) + (archive.Entries.size() == 1 ? " entry, " : " entries, ") +
          std::to_string(fileSize) + " bytes\n";
  return text;
}

}  // namespace app
