/*
 * Describes chosen archive entries and prints them as a text table or as JSON. DescribeEntries
 * comes first: it pairs a copy of each table entry with a word for its type and, for picture
 * records, the size read from the record itself. Both formatters work from that list alone and
 * need neither the archive nor its file. They differ in how they make names fit to print: the
 * table uses PrintableName, the JSON its own escaping.
 */
#include "app/entry_listing.h"

#include <cstdio>

#include "app/printable_name.h"
#include "lod/archive/entry_file_name.h"
#include "lod/archive/entry_type.h"
#include "lod/diagnosis/record_soundness.h"
#include "rtl/ascii.h"
#include "rtl/byte_reader.h"
#include "support/path.h"

namespace app {

namespace {

constexpr std::int32_t kTypePicture8 = 16;
constexpr std::int32_t kTypePicture24 = 17;
// Four bytes that are skipped, then width and height at four bytes each: 4 + 4 + 4 = 12.
constexpr std::size_t kPictureHeaderBytes = 12;

std::string FormatLine(const std::string& name, const std::string& type, const std::string& kind,
                       const std::string& size, const std::string& packed, const std::string& offset,
                       const std::string& picture) {
  // The name stays out of this buffer because its length is not bounded here; the columns before
  // the picture take 55 characters at their set widths, which leaves ample room for the rest.
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, " %5s %-14s %10s %10s %10s %s", type.c_str(), kind.c_str(), size.c_str(),
                packed.c_str(), offset.c_str(), picture.c_str());
  // "Tree.pcx" has 8 characters and gets 8 spaces. A name of 16 or more gets none, and the test
  // keeps the unsigned subtraction from wrapping; the format's leading space still parts it from
  // the type.
  std::string line = name + std::string(name.size() < 16 ? 16 - name.size() : 0, ' ') + numbers;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// Only the record's header is kept, however large the picture.
std::optional<PictureSize> ReadPictureSize(rtl::TStream& file, std::int64_t fileSize, const lod::TLodEntry& entry) {
  std::vector<std::uint8_t> header;
  const auto faults = lod::ReadRecordData(file, fileSize, entry, [&](std::span<const std::uint8_t> piece) {
    // The data may arrive in pieces of any length: after a first piece of 5 bytes, 7 are still
    // wanted, and once 12 are held later pieces add nothing. The header never grows past 12, so
    // the subtraction cannot wrap.
    const std::size_t wanted = kPictureHeaderBytes - header.size();
    header.insert(header.end(), piece.begin(),
                  piece.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, piece.size())));
  });
  // A fault reported anywhere in the record drops the size, even when the 12 header bytes were
  // read.
  if (!faults.empty() || header.size() < kPictureHeaderBytes) return std::nullopt;
  rtl::ByteReader reader(header);
  reader.Skip(4);
  const std::int32_t width = reader.I32();
  const std::int32_t height = reader.I32();
  if (width < 0 || height < 0) return std::nullopt;
  return PictureSize{width, height};
}

// Type and name must both say picture. An entry of type 16 with another kind of name is still
// listed as "picture 8-bit" by its type, but without a size.
bool IsPictureRecord(const lod::TLodEntry& entry) {
  return (entry.Type == kTypePicture8 || entry.Type == kTypePicture24) && lod::IsPictureEntryName(entry.NameText());
}

std::string JsonText(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string json = "\"";
  for (const char c : text) {
    // Plain char may be signed, so the range tests and shifts below need the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += {'\\', c};
    } else if (byte < 0x20 || byte == 0x7F) {
      json += {'\\', 'u', '0', '0', kDigits[byte >> 4], kDigits[byte & 0xF]};
    } else if (byte >= 0x80) {
      // U+0080..U+00FF in UTF-8.
      json += static_cast<char>(0xC0 | (byte >> 6));
      // The byte 0xE9 becomes 0xC3 0xA9: its top two bits go into the first byte, its low six into
      // the second.
      json += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      json += c;
    }
  }
  return json + "\"";
}

}  // namespace

std::string EntryKind(const lod::TLodEntry& entry) {
  const std::string name = entry.NameText();
  // The extension is tested before the type, so a .def entry is a sprite whatever type number it
  // carries.
  if (rtl::SameTextAscii(support::PathExt(name), ".def")) return "sprite";
  switch (entry.Type) {
    case lod::kTypeDefault: return "data";
    case lod::kTypeText: return "text";
    case kTypePicture8: return "picture 8-bit";
    case kTypePicture24: return "picture 24-bit";
    case lod::kTypeMask: return "mask";
    case lod::kTypeFont: return "font";
    case lod::kTypePalette: return "palette";
    default: return "unknown";
  }
}

std::vector<ListedEntry> DescribeEntries(const lod::TLOD& archive, rtl::TStream& file, std::int64_t fileSize,
                                         const std::vector<std::size_t>& indexes) {
  std::vector<ListedEntry> listed;
  listed.reserve(indexes.size());
  for (const std::size_t index : indexes) {
    // The indexes are used unchecked and must lie within the table; the result keeps their order.
    const lod::TLodEntry& entry = archive.Entries[index];
    ListedEntry item{entry, EntryKind(entry), std::nullopt};
    if (IsPictureRecord(entry)) item.picture = ReadPictureSize(file, fileSize, entry);
    listed.push_back(std::move(item));
  }
  return listed;
}

std::string FormatEntryListing(const std::vector<ListedEntry>& entries, std::int64_t fileSize) {
  std::string text = FormatLine("Name", "Type", "Kind", "Size", "Packed", "Offset", "Picture");
  for (const ListedEntry& item : entries) {
    const lod::TLodEntry& entry = item.entry;
    const std::string picture =
        item.picture ? std::to_string(item.picture->width) + "x" + std::to_string(item.picture->height) : "";
    text +=
        FormatLine(PrintableName(entry.NameText()), std::to_string(entry.Type), item.kind, std::to_string(entry.Size),
                   std::to_string(entry.PackedSize), std::to_string(entry.Offset), picture);
  }
  text += std::to_string(entries.size()) + (entries.size() == 1 ? " entry, " : " entries, ") +
          std::to_string(fileSize) + " bytes\n";
  return text;
}

std::string FormatEntryJson(const std::vector<ListedEntry>& entries, std::int64_t fileSize) {
  std::string json = "{\"archiveBytes\": " + std::to_string(fileSize) + ", \"entries\": [";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const lod::TLodEntry& entry = entries[i].entry;
    json += std::string(i == 0 ? "\n" : ",\n") + "  {\"name\": " + JsonText(entry.NameText()) +
            ", \"type\": " + std::to_string(entry.Type) + ", \"kind\": " + JsonText(entries[i].kind) +
            ", \"size\": " + std::to_string(entry.Size) + ", \"packedSize\": " + std::to_string(entry.PackedSize) +
            ", \"offset\": " + std::to_string(entry.Offset);
    // Without a known size both keys are left out rather than written as null or zero.
    if (entries[i].picture) {
      json += ", \"width\": " + std::to_string(entries[i].picture->width) +
              ", \"height\": " + std::to_string(entries[i].picture->height);
    }
    json += "}";
  }
  // With no entries the brackets close on the same line, giving "[]"; otherwise the closing
  // bracket gets a line of its own.
  return json + (entries.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace app
