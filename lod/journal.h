#pragma once
// The rollback journal: the bytes a store is about to overwrite and the archive's old length,
// kept beside the archive while the store writes. A trailer (length and checksum) marks it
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

struct Journal {
  std::int64_t oldSize = 0;
  std::vector<SavedRegion> regions;
};

std::string JournalPath(const std::string& archivePath);

std::vector<std::uint8_t> EncodeJournal(const Journal& journal);

// Writes the same bytes as EncodeJournal a piece at a time, for regions too large to hold in
// memory: the regions' bytes follow each BeginRegion through Append, and Finish marks the
// journal complete.
class JournalWriter {
 public:
  JournalWriter(rtl::TStream& out, std::int64_t oldSize, std::size_t regionCount);
  // Returns where the region's bytes begin in the journal.
  std::int64_t BeginRegion(std::int64_t offset, std::int64_t length);
  void Append(std::span<const std::uint8_t> bytes);
  void Finish();

 private:
  rtl::TStream& out_;
  std::uint32_t checksum_;
  std::uint32_t length_ = 0;
};
// Nothing when the journal is incomplete or damaged.
std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes);

}  // namespace lod
