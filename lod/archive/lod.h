#pragma once
// One LOD archive: a 92-byte header, a sorted table of 32-byte entry records, and the stored
// data. An action holds the archive open from its first read to its last write (ArchiveHold);
// an operation called outside one is an action of its own, which opens the file, works and
// closes it. Nothing stays open between actions.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lod/archive/archive_hold.h"
#include "lod/archive/archive_update.h"
#include "lod/archive/entry_record.h"
#include "lod/archive/lod_exception.h"
#include "support/file_io.h"

namespace rtl {
class TBitmap;
}

namespace lod {

using support::TByteDynArray;

// An empty archive: the header and a table area of 10000 records.
TByteDynArray EmptyArchiveBytes();

// One entry for StoreAll: its data, its name and its entry type.
struct StoreRequest {
  std::span<const std::uint8_t> data;
  std::string name;
  std::int32_t type = 0;
};

// The request Store makes: the entry type from the name's extension.
StoreRequest TypedByName(std::span<const std::uint8_t> data, const std::string& name);

class TLOD {
 public:
  std::string FileName;
  std::vector<TLodEntry> Entries;
  TLodHeader Header;
  TByteDynArray LastData;
  // How long opening the archive waits while another program holds it; nothing (the drop
  // tool's way) fails at once.
  InUseWait WaitWhileInUse;

  void Open();
  // Opens the archive as Open does and refuses what Open refuses before it reads the table, but
  // reads only the header, so that a run can report an archive it cannot use before it decodes
  // its input.
  // Entries stays empty: the action's hold reads the table, the only read of it a store trusts.
  void OpenHeaderOnly();
  // Creates the archive empty. An archive that another run created meanwhile is opened
  // instead, never overwritten.
  void CreateEmpty();

  int Find(std::string_view name) const;

  void StoreTyped(std::span<const std::uint8_t> data, const std::string& name, std::int32_t entryType);
  // Stores the entries one after the other, each as StoreTyped would, and adds the text to
  // the end of the other file, all in one change: after a failure or a kill, the entries and
  // the file are all as they were or all as they are after it.
  void StoreAll(const std::vector<StoreRequest>& requests, const std::optional<FileAppend>& append);
  void Store(std::span<const std::uint8_t> data, const std::string& name);
  // Stores the bitmap as a picture record, typed 16 (8-bit) or 17 (24-bit). A bitmap in any
  // other format is left in 24 bits per pixel.
  void StoreBitmap(rtl::TBitmap& bitmap, const std::string& name);

  // Reads entry `index` into LastData, exactly its Size bytes; a source that ends early leaves
  // the rest zero. With a file name, LastData also becomes that file's whole content. Outside
  // a hold the archive is opened for this read alone, and the index counts in the table as it
  // is in memory.
  void Extract(std::int32_t index, const std::string& fileName);
  // Saves the entry of that name, if there is one, into the backup folder beside the archive:
  // a picture entry as a BMP file, any other as its bytes, read through the action's hold. A
  // backup that cannot be made raises, so that the caller can say so; one kept from before
  // counts as made.
  void BackupEntryOrFail(const std::string& name, bool overwrite);
  // Takes the entries of these names (ASCII case ignored) out of the table, in one
  // all-or-nothing write. Their bytes stay in the file as unused space. Returns how many
  // records went; a name that is not there is passed over.
  std::size_t Remove(const std::vector<std::string>& names);

 private:
  friend class ArchiveHold;
  ArchiveHold* hold_ = nullptr;
  // Set by the hold, and kept by the stores under it: Entries are the file's records as they
  // stand, in the file's order, which is strictly by name (no name twice), so only the records
  // that change need writing. Whatever else sets Entries clears it.
  bool entriesAsInFile_ = false;
};

}  // namespace lod
