#pragma once

#include <string>
#include <vector>

#include "lod/entry_record.h"
#include "rtl/stream.h"

namespace lod {

struct ArchiveTable {
  TLodHeader header;
  std::vector<TLodEntry> entries;
};

// Reads the header and the entry table. Refuses a file that is not a LOD archive, and a
// count that is negative or larger than the file can hold ("Stream read error"), before
// allocating anything.
ArchiveTable ReadArchiveTable(rtl::TStream& stream, const std::string& fileName);

}  // namespace lod
