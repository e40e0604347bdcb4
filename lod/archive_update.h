#pragma once
// Changes to the archive file that happen all or nothing. Before a byte inside the old end
// of the file is overwritten, its old value goes into the journal beside the archive; a
// failure undoes the change at once, and a kill is undone by the next run that opens the
// archive. Callers hold the archive open for writing without sharing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rtl/stream.h"

namespace lod {

// New bytes for the archive file at an offset. The bytes stay the caller's: a store's data
// can be large and is never copied.
struct Patch {
  std::int64_t offset = 0;
  std::span<const std::uint8_t> bytes;
};

// The bytes at the offset, all of them or "Stream read error".
std::vector<std::uint8_t> ReadArchiveBytes(rtl::TStream& archive, std::int64_t offset, std::int64_t length);

// Writes the patches, in order, all or nothing. With a new size shorter than the file, the
// file is cut to it as the last step: a run killed after the cut has written everything.
void UpdateArchive(rtl::TStream& archive, const std::string& archivePath, std::vector<Patch> patches,
                   std::optional<std::int64_t> newSize = std::nullopt);

// Undoes a change that a failed or killed run left half done, and removes its journal.
void RecoverArchive(rtl::TStream& archive, const std::string& archivePath);

// Whether a journal lies beside the archive, so that a reader must let it be recovered first.
bool HasJournal(const std::string& archivePath);

// Removes a journal that no archive can own any more (the archive is missing).
void DiscardJournal(const std::string& archivePath);

}  // namespace lod
