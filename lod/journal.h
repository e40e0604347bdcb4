#pragma once
// The rollback journal: the bytes a store is about to overwrite and the archive's old length,
// kept beside the archive while the store writes. A trailer (length and checksum) marks it
// complete; a journal without one was never acted on, so the archive is as it was.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
// Nothing when the journal is incomplete or damaged.
std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes);

}  // namespace lod
