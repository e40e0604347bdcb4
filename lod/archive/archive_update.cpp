#include "lod/archive/archive_update.h"

#include <algorithm>
#include <cstring>

#include "lod/archive/journal.h"
#include "support/file_io.h"
#include "support/file_removal.h"
#include "support/path.h"
#include "support/undoable_append.h"

namespace lod {

namespace {

// Equal runs are skipped a block at a time: a table of many thousand records mostly is one.
constexpr std::size_t kCompareBlock = 4096;

std::size_t CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  std::size_t same = 0;
  while (length - same >= kCompareBlock && std::memcmp(a + same, b + same, kCompareBlock) == 0) same += kCompareBlock;
  while (same < length && a[same] == b[same]) ++same;
  return same;
}

std::size_t CommonSuffix(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  std::size_t same = 0;
  while (length - same >= kCompareBlock &&
         std::memcmp(a + length - same - kCompareBlock, b + length - same - kCompareBlock, kCompareBlock) == 0) {
    same += kCompareBlock;
  }
  while (same < length && a[length - 1 - same] == b[length - 1 - same]) ++same;
  return same;
}

// Drops the leading and trailing bytes that the file holds already, so that neither the
// journal nor the write carries them; the tail past the old end is always new. Returns the
// old bytes that the rest of the patch overwrites.
std::vector<std::uint8_t> TrimUnchanged(Patch& patch, const std::vector<std::uint8_t>& old) {
  const std::size_t head = CommonPrefix(old.data(), patch.bytes.data(), old.size());
  const std::size_t rest = old.size() - head;
  const std::size_t tail =
      old.size() == patch.bytes.size() ? CommonSuffix(old.data() + head, patch.bytes.data() + head, rest) : 0;
  patch.bytes = patch.bytes.subspan(head, patch.bytes.size() - head - tail);
  patch.offset += static_cast<std::int64_t>(head);
  const auto from = old.begin() + static_cast<std::ptrdiff_t>(head);
  return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(rest - tail));
}

// Reads what the patches are about to overwrite inside the old end of the file.
Journal SaveOverwritten(rtl::TStream& archive, std::vector<Patch>& patches, std::int64_t oldSize) {
  Journal journal{oldSize, {}, std::nullopt};
  for (Patch& patch : patches) {
    if (patch.offset >= oldSize) continue;
    const std::int64_t end = std::min(patch.offset + static_cast<std::int64_t>(patch.bytes.size()), oldSize);
    std::vector<std::uint8_t> overwritten =
        TrimUnchanged(patch, ReadArchiveBytes(archive, patch.offset, end - patch.offset));
    if (!overwritten.empty()) journal.regions.push_back(SavedRegion{patch.offset, std::move(overwritten)});
  }
  std::erase_if(patches, [](const Patch& patch) { return patch.bytes.empty(); });
  return journal;
}

void WriteAt(rtl::TStream& archive, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  archive.SeekExactly(offset);
  archive.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void Restore(rtl::TStream& archive, const Journal& journal) {
  for (auto region = journal.regions.rbegin(); region != journal.regions.rend(); ++region) {
    WriteAt(archive, region->offset, region->bytes);
  }
  archive.SetSize(journal.oldSize);
}

// A journal that did not reach the disk whole must not stay: it would be taken for none.
void WriteJournal(const std::string& path, const Journal& journal) {
  try {
    support::WriteFileBytes(path, EncodeJournal(journal));
  } catch (...) {
    try {
      support::RemoveFile(path);
    } catch (...) {
      // Incomplete, so the next run removes it without using it.
    }
    throw;
  }
}

}  // namespace

std::vector<std::uint8_t> ReadArchiveBytes(rtl::TStream& archive, std::int64_t offset, std::int64_t length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  archive.SeekExactly(offset);
  archive.ReadBuffer(bytes.data(), static_cast<std::int32_t>(length));
  return bytes;
}

void UpdateArchive(rtl::TStream& archive, const std::string& archivePath, std::vector<Patch> patches,
                   std::optional<std::int64_t> newSize, const FileAppend* append) {
  const std::int64_t oldSize = archive.Size();
  Journal journal = SaveOverwritten(archive, patches, oldSize);
  const bool cut = newSize && *newSize < oldSize;
  std::optional<support::UndoableAppend> appending;
  if (append != nullptr) {
    appending.emplace(support::PathFolder(archivePath) + append->path, append->text, append->newFileText);
    journal.appended = AppendedFile{append->path, appending->Existed(), appending->OldLength(), appending->NewLength()};
  }
  if (patches.empty() && !cut && !appending) return;
  const std::string journalPath = JournalPath(archivePath);
  WriteJournal(journalPath, journal);
  try {
    for (const Patch& patch : patches) WriteAt(archive, patch.offset, patch.bytes);
    if (cut) archive.SetSize(*newSize);
    if (appending) appending->Write();
  } catch (...) {
    try {
      Restore(archive, journal);
      if (appending) appending->Undo();
      support::RemoveFile(journalPath);
    } catch (...) {
      // The journal stays complete; the next run that opens the archive restores it.
    }
    throw;
  }
  support::RemoveFile(journalPath);
}

void RecoverArchive(rtl::TStream& archive, const std::string& archivePath) {
  const std::string journalPath = JournalPath(archivePath);
  if (!support::IsExistingFile(journalPath)) return;
  const std::optional<Journal> journal = DecodeJournal(support::ReadFileBytes(journalPath));
  // Only the last step of a change shortens the archive: a file shorter than the journal's
  // was either cut by that step, so the change is complete, or is not the file it saved.
  if (journal && journal->oldSize <= archive.Size()) {
    Restore(archive, *journal);
    if (const auto& file = journal->appended) {
      support::UndoAppendLeftBehind(support::PathFolder(archivePath) + file->path, file->existed, file->oldLength,
                                    file->newLength);
    }
  }
  support::RemoveFile(journalPath);
}

bool HasJournal(const std::string& archivePath) { return support::IsExistingFile(JournalPath(archivePath)); }

void DiscardJournal(const std::string& archivePath) { support::RemoveFile(JournalPath(archivePath)); }

}  // namespace lod
