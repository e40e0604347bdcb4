#pragma once
// The rollback journal: the bytes a store is about to overwrite and the archive's old length,
// and the old length of a file the same change appends to, kept beside the archive while the
// store writes. A trailer (length and checksum) marks it
// complete; a journal without one was never acted on, so the archive is as it was.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rtl/stream.h"

namespace lod {

struct SavedRegion {
  std::int64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// A file outside the archive that the same change appends to (the object list beside it):
// undone by cutting it back to its old length, or by removing it when the change created it.
struct AppendedFile {
  // Relative to the archive's folder, so that a folder moved or copied after a failed run still
  // undoes its own file; a journal that names anything else is refused.
  std::string path;
  bool existed = false;
  std::int64_t oldLength = 0;  // 0 when the file was not there
  std::int64_t newLength = 0;
};

struct Journal {
  std::int64_t oldSize = 0;
  std::vector<SavedRegion> regions;
  std::optional<AppendedFile> appended;
};

std::string JournalPath(const std::string& archivePath);

std::vector<std::uint8_t> EncodeJournal(const Journal& journal);

// Writes the same bytes as EncodeJournal a piece at a time, for regions too large to hold in
// memory: the regions' bytes follow each BeginRegion through Append, and Finish marks the
// journal complete.
class JournalWriter {
 public:
  // `withAppend`: the regions are followed by the file the change appends to.
  JournalWriter(rtl::TStream& out, std::int64_t oldSize, std::size_t regionCount, bool withAppend = false);
  // Returns where the region's bytes begin in the journal.
  std::int64_t BeginRegion(std::int64_t offset, std::int64_t length);
  void Append(std::span<const std::uint8_t> bytes);
  void AppendedFileAfterTheRegions(const AppendedFile& file);
  void Finish();

 private:
  rtl::TStream& out_;
  std::uint32_t checksum_;
  std::uint32_t length_ = 0;
};
// Nothing when the journal is incomplete or damaged.
std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes);

}  // namespace lod
