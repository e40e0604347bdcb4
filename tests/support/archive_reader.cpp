/*
 * Parses an archive image into header fields, table entries and a copy of the whole file, and
 * answers from that copy. Entry offsets count from the start of the file, so EntryData and
 * CheckArchive need the bytes as well as the table. CheckArchive runs EntryData on the entries to
 * prove them readable.
 */
#include "archive_reader.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

// Folds A to Z only, so the result does not depend on the locale and other bytes compare as they
// are.
std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

std::int32_t ReadInt32(const Bytes& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::out_of_range("read past the end of the file");
  // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
  // shift into the sign bit of an int.
  return static_cast<std::int32_t>(std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                   std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24);
}

ParsedArchive ParseArchive(const Bytes& file) {
  ParsedArchive archive;
  archive.file = file;
  archive.signature = static_cast<std::uint32_t>(ReadInt32(file, 0));
  archive.version = ReadInt32(file, 4);
  archive.count = ReadInt32(file, 8);
  // The sign is tested first because a count of -1 cast to size_t would wrap: 92 - 32 = 60 would
  // pass as a small table end.
  if (archive.count < 0 || 92 + std::size_t(archive.count) * 32 > file.size()) {
    throw std::out_of_range("table runs past the end of the file");
  }
  for (std::int32_t i = 0; i < archive.count; ++i) {
    const std::size_t at = 92 + std::size_t(i) * 32;
    ParsedEntry entry;
    std::memcpy(entry.nameBytes, &file[at], 16);
    // A name that fills all 16 bytes has no zero, so the length is capped there.
    entry.name =
        std::string(reinterpret_cast<const char*>(&file[at]), strnlen(reinterpret_cast<const char*>(&file[at]), 16));
    entry.offset = ReadInt32(file, at + 16);
    entry.size = ReadInt32(file, at + 20);
    entry.type = ReadInt32(file, at + 24);
    entry.packedSize = ReadInt32(file, at + 28);
    archive.entries.push_back(entry);
  }
  return archive;
}

ParsedArchive ParseArchiveFile(const std::string& path) { return ParseArchive(ReadAll(path)); }

Bytes EntryData(const ParsedArchive& archive, const ParsedEntry& entry) {
  // A packedSize of 0 marks data stored plain. The 64-bit sum below keeps a large offset plus a
  // large size from overflowing.
  const std::int64_t stored = entry.packedSize != 0 ? entry.packedSize : entry.size;
  if (entry.offset < 0 || stored < 0 || std::int64_t{entry.offset} + stored > std::int64_t(archive.file.size())) {
    throw std::out_of_range("stored bytes of " + entry.name + " lie outside the file");
  }
  const auto* begin = archive.file.data() + entry.offset;
  if (entry.packedSize == 0) return Bytes(begin, begin + stored);
  Bytes data(static_cast<std::size_t>(entry.size));
  uLongf length = static_cast<uLongf>(data.size());
  // The length goes in as the room available and comes back as the bytes produced. A stream that
  // ends early still returns Z_OK, so the length is compared too.
  if (uncompress(data.data(), &length, begin, static_cast<uLong>(stored)) != Z_OK || length != data.size()) {
    throw std::runtime_error("entry " + entry.name + " does not inflate to its size");
  }
  return data;
}

// Returns the first match in table order, or null. The pointer leads into archive.entries and
// lasts only as long as that vector is unchanged.
const ParsedEntry* FindParsed(const ParsedArchive& archive, const std::string& name) {
  for (const ParsedEntry& entry : archive.entries) {
    if (FoldedName(entry.name) == FoldedName(name)) return &entry;
  }
  return nullptr;
}

std::string CheckArchive(const ParsedArchive& archive) {
  // The bytes L, O, D, 0 read as a little-endian number.
  if (archive.signature != 0x444F4C) return "bad signature";
  const std::int64_t tableEnd = 92 + std::int64_t{archive.count} * 32;
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ParsedEntry& entry = archive.entries[i];
    // Strictly less, so duplicates fail as well: "A.pcx" after "a.pcx" folds to an equal name.
    if (i > 0 && !(FoldedName(archive.entries[i - 1].name) < FoldedName(entry.name))) {
      return "table not sorted at " + std::to_string(i) + ": " + archive.entries[i - 1].name + " / " + entry.name;
    }
    const std::int32_t stored = entry.packedSize != 0 ? entry.packedSize : entry.size;
    // A record without bytes claims no place in the file, wherever its offset points.
    if (stored != 0 && entry.offset < tableEnd) return "data of " + entry.name + " lies inside the table";
    try {
      // The data is dropped; only whether the call throws matters here.
      EntryData(archive, entry);
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  return "";
}

}  // namespace testing_support
