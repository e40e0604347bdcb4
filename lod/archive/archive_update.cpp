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
// Changes fewer equal bytes apart than this are journalled and written as one: a region and a
// write cost more than the few bytes they would leave out.
constexpr std::size_t kJoinGap = 32;

std::size_t CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  std::size_t same = 0;
  while (length - same >= kCompareBlock && std::memcmp(a + same, b + same, kCompareBlock) == 0) same += kCompareBlock;
  while (length - same >= 8 && std::memcmp(a + same, b + same, 8) == 0) same += 8;
  while (same < length && a[same] == b[same]) ++same;
  return same;
}

struct ByteRun {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Where `wanted` differs from `now`, as runs joined across short equal stretches; the bytes of
// `wanted` past the end of `now` are all new.
std::vector<ByteRun> ChangedRuns(std::span<const std::uint8_t> now, std::span<const std::uint8_t> wanted) {
  std::vector<ByteRun> runs;
  std::size_t at = CommonPrefix(now.data(), wanted.data(), now.size());
  while (at < wanted.size()) {
    ByteRun run{at, at + 1};
    for (;;) {
      if (run.end >= now.size()) {
        run.end = wanted.size();
        break;
      }
      const std::size_t same = CommonPrefix(now.data() + run.end, wanted.data() + run.end, now.size() - run.end);
      if (same >= kJoinGap || (run.end + same == now.size() && now.size() == wanted.size())) {
        at = run.end + same;
        break;
      }
      run.end += same + 1;
    }
    runs.push_back(run);
    if (run.end == wanted.size()) break;
    at += CommonPrefix(now.data() + at, wanted.data() + at, now.size() - at);
  }
  return runs;
}

// Splits the patches into the runs that change what the file holds, so that neither the
// journal nor the writes carry the bytes in between, and reads the old bytes that those runs
// overwrite inside the old end of the file. Bytes past the old end are always written.
Journal SaveOverwritten(rtl::TStream& archive, std::vector<Patch>& patches, std::int64_t oldSize) {
  Journal journal{oldSize, {}, std::nullopt};
  std::vector<Patch> writes;
  for (std::size_t i = 0; i < patches.size(); ++i) {
    const Patch& patch = patches[i];
    if (patch.bytes.empty()) continue;
    if (patch.offset >= oldSize) {
      writes.push_back(patch);
      continue;
    }
    const std::int64_t inFile = std::min(static_cast<std::int64_t>(patch.bytes.size()), oldSize - patch.offset);
    const std::vector<std::uint8_t> old = ReadArchiveBytes(archive, patch.offset, inFile);
    // Compared with what the file holds once the earlier patches are written: a later patch of
    // the same update may cover bytes that an earlier one wrote.
    const std::span<const Patch> earlier = std::span(patches).first(i);
    std::vector<std::uint8_t> patched;
    if (std::any_of(earlier.begin(), earlier.end(),
                    [&](const Patch& other) { return Reaches(other, patch.offset, inFile); })) {
      patched = old;
      OverlayPatches(patched, patch.offset, earlier);
    }
    for (const ByteRun& run : ChangedRuns(patched.empty() ? old : patched, patch.bytes)) {
      const auto offset = patch.offset + static_cast<std::int64_t>(run.begin);
      writes.push_back(Patch{offset, patch.bytes.subspan(run.begin, run.end - run.begin)});
      const std::size_t oldEnd = std::min(run.end, old.size());
      if (run.begin >= oldEnd) continue;
      const auto from = old.begin() + static_cast<std::ptrdiff_t>(run.begin);
      journal.regions.push_back(
          SavedRegion{offset, std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(oldEnd - run.begin))});
    }
  }
  patches = std::move(writes);
  return journal;
}

// Small patches that follow on from each other, as the entries moved out of a growing table's
// way and the new data at the end of the file do, joined into one write; `joined` keeps the
// bytes. Large ones are never copied.
std::vector<Patch> JoinAdjacent(const std::vector<Patch>& patches, std::vector<std::vector<std::uint8_t>>& joined) {
  constexpr std::size_t kMostCopied = 64 * 1024;
  std::vector<Patch> writes;
  for (std::size_t i = 0; i < patches.size();) {
    std::size_t end = i + 1;
    std::size_t length = patches[i].bytes.size();
    while (end < patches.size() &&
           patches[end].offset == patches[end - 1].offset + static_cast<std::int64_t>(patches[end - 1].bytes.size()) &&
           length + patches[end].bytes.size() <= kMostCopied) {
      length += patches[end].bytes.size();
      ++end;
    }
    if (end == i + 1) {
      writes.push_back(patches[i]);
    } else {
      std::vector<std::uint8_t>& bytes = joined.emplace_back();
      bytes.reserve(length);
      for (std::size_t j = i; j < end; ++j) bytes.insert(bytes.end(), patches[j].bytes.begin(), patches[j].bytes.end());
      writes.push_back(Patch{patches[i].offset, bytes});
    }
    i = end;
  }
  return writes;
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

bool Reaches(const Patch& patch, std::int64_t offset, std::int64_t length) {
  return patch.offset < offset + length && offset < patch.offset + static_cast<std::int64_t>(patch.bytes.size());
}

void OverlayPatches(std::span<std::uint8_t> bytes, std::int64_t offset, std::span<const Patch> patches) {
  const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
  for (const Patch& patch : patches) {
    if (!Reaches(patch, offset, static_cast<std::int64_t>(bytes.size()))) continue;
    const std::int64_t from = std::max(offset, patch.offset);
    const std::int64_t to = std::min(end, patch.offset + static_cast<std::int64_t>(patch.bytes.size()));
    std::copy(patch.bytes.begin() + (from - patch.offset), patch.bytes.begin() + (to - patch.offset),
              bytes.begin() + (from - offset));
  }
}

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
  std::vector<std::vector<std::uint8_t>> joined;
  const std::vector<Patch> writes = JoinAdjacent(patches, joined);
  try {
    for (const Patch& patch : writes) WriteAt(archive, patch.offset, patch.bytes);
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
