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

// Text that the same change adds to the end of a file beside the archive (the object list):
// it is there after the change exactly when the archive's new bytes are.
struct FileAppend {
  std::string path;         // relative to the archive's folder
  std::string text;         // added at the end of the file when it is there
  std::string newFileText;  // the whole new file when it is not
};

// Whether the patch writes any of the `length` bytes from `offset`.
bool Reaches(const Patch& patch, std::int64_t offset, std::int64_t length);
// Copies what the patches write, in order, into `bytes`, which stand for the file's bytes from
// `offset` on.
void OverlayPatches(std::span<std::uint8_t> bytes, std::int64_t offset, std::span<const Patch> patches);

// The bytes at the offset, all of them or "Stream read error".
std::vector<std::uint8_t> ReadArchiveBytes(rtl::TStream& archive, std::int64_t offset, std::int64_t length);

// Writes the patches, in order, all or nothing. With a new size shorter than the file, the
// file is cut to it as the last step: a run killed after the cut has written everything. With
// an append, the file is looked at before anything is written (one that cannot take the text
// fails the change at once), and the text is written after the patches, under the same journal.
void UpdateArchive(rtl::TStream& archive, const std::string& archivePath, std::vector<Patch> patches,
                   std::optional<std::int64_t> newSize = std::nullopt, const FileAppend* append = nullptr);

// Undoes a change that a failed or killed run left half done, the append to another file
// included, and removes its journal.
void RecoverArchive(rtl::TStream& archive, const std::string& archivePath);

// Whether a journal lies beside the archive, so that a reader must let it be recovered first.
bool HasJournal(const std::string& archivePath);

// Removes a journal that no archive can own any more (the archive is missing).
void DiscardJournal(const std::string& archivePath);

}  // namespace lod
