#pragma once
// An independent reader of archive files, so that tests check the bytes on disk rather than
// the code's own model of them. Entry data is inflated with zlib's one-shot decoder.

#include <cstdint>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace testing_support {

struct ParsedEntry {
  std::string name;  // up to the first zero byte
  std::uint8_t nameBytes[16];
  std::int32_t offset = 0;
  std::int32_t size = 0;
  std::int32_t type = 0;
  std::int32_t packedSize = 0;
};

struct ParsedArchive {
  std::uint32_t signature = 0;
  std::int32_t version = 0;
  std::int32_t count = 0;
  std::vector<ParsedEntry> entries;
  Bytes file;
};

std::int32_t ReadInt32(const Bytes& bytes, std::size_t at);
ParsedArchive ParseArchive(const Bytes& file);
ParsedArchive ParseArchiveFile(const std::string& path);
// The entry's data, inflated when it is packed. Throws when the stored bytes are not there
// or do not inflate to exactly `size` bytes.
Bytes EntryData(const ParsedArchive& archive, const ParsedEntry& entry);
const ParsedEntry* FindParsed(const ParsedArchive& archive, const std::string& name);
// Checks the invariants every archive must keep: sorted unique names (ASCII case folded),
// every entry's bytes inside the file and, unless it has none, after the table, every entry readable.
// Returns an empty string when all hold, else what is wrong.
std::string CheckArchive(const ParsedArchive& archive);

}  // namespace testing_support
