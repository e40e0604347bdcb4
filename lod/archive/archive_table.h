#pragma once

#include <string>
#include <vector>

#include "lod/archive/entry_record.h"
#include "rtl/stream.h"

namespace lod {

struct ArchiveTable {
  TLodHeader header;
  std::vector<TLodEntry> entries;
};

// Whether a table of `count` records fits in the file after the header, and in the 2 GiB that
// 32-bit offsets can address.
bool TableFitsInFile(std::int32_t count, std::int64_t fileSize);
// The 12 header bytes as they stand, unchecked.
TLodHeader ReadHeaderFields(rtl::TStream& stream);
// The first `count` records of the table; the caller has found that they lie in the file.
std::vector<TLodEntry> ReadEntries(rtl::TStream& stream, std::int32_t count);

// Reads the header and refuses it as ReadArchiveTable does, without reading the table.
TLodHeader ReadCheckedHeader(rtl::TStream& stream, const std::string& fileName);

// Reads the header and the entry table. Refuses a file that is not a LOD archive, and a
// count that is negative or larger than the file can hold ("Stream read error"), before
// allocating anything.
ArchiveTable ReadArchiveTable(rtl::TStream& stream, const std::string& fileName);

}  // namespace lod
