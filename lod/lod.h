#pragma once
// One LOD archive: a 92-byte header, a sorted table of 32-byte entry records, and the stored
// data. Each operation opens the file, works and closes it; nothing stays open in between.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lod/entry_record.h"
#include "lod/lod_exception.h"
#include "support/file_io.h"

namespace lod {

using support::TByteDynArray;

// Writes an empty archive (header and a table area of 10000 records) as the whole new
// content of the file.
void WriteEmptyArchive(const std::string& fileName);
TByteDynArray EmptyArchiveBytes();

class TLOD {
 public:
  std::string FileName;
  std::vector<TLodEntry> Entries;
  TLodHeader Header;
  TByteDynArray LastData;

  void Open();
  // Creates the archive empty. An archive that another run created meanwhile is opened
  // instead, never overwritten.
  void CreateEmpty();

  static int CompareEntryName(const TLodEntry& entry, std::string_view name);
  int Find(std::string_view name) const;

  void StoreTyped(const TByteDynArray& data, const std::string& name, std::int32_t entryType);
  void Store(const TByteDynArray& data, const std::string& name);
};

}  // namespace lod
