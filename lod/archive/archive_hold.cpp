/*
 * Opens the archive with retries, has a half-done change undone, and ties the open file to a TLOD
 * for the length of an action. The first ArchiveHold opens the file, loads the table and registers
 * itself in the archive's hold_; one made while that is set joins it and uses its file. The
 * registered hold must therefore outlive those that join it.
 */
#include "lod/archive/archive_hold.h"

#include <algorithm>
#include <thread>

#include "lod/archive/archive_table.h"
#include "lod/archive/archive_update.h"
#include "lod/archive/lod.h"
#include "lod/archive/table_check.h"
#include "rtl/exception.h"

namespace lod {

namespace {

using Clock = std::chrono::steady_clock;

// Short at first, since most holds are a store of a few milliseconds, and never so long that
// a freed archive is left idle for long.
constexpr std::chrono::milliseconds kFirstPause{5};
constexpr std::chrono::milliseconds kLongestPause{100};

// Tenths are cut, not rounded: 1250 ms reads as 1.2 s, and 2000 ms as 2 s.
std::string WaitedText(std::chrono::milliseconds wait) {
  if (wait.count() == 0) return "";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
  const auto tenths = (wait.count() % 1000) / 100;
  return "; waited " + std::to_string(seconds) + (tenths != 0 ? "." + std::to_string(tenths) : "") + " s for it";
}

[[noreturn]] void RaiseInUse(const std::string& archivePath, std::chrono::milliseconds wait) {
  rtl::Raise<ELodException>("The archive \"" + archivePath + "\" is in use by another program" + WaitedText(wait));
}

}  // namespace

void RetryWhileInUse(const std::string& archivePath, const InUseWait& wait, const std::function<void()>& attempt) {
  if (!wait) {
    attempt();
    return;
  }
  const Clock::time_point deadline = Clock::now() + *wait;
  std::chrono::milliseconds pause = kFirstPause;
  for (;;) {
    try {
      // Any failure other than EFileInUse leaves the loop at once.
      attempt();
      return;
    } catch (const rtl::EFileInUse&) {
      const Clock::time_point now = Clock::now();
      // Tested after the attempt, so even a wait of zero tries once. The sleep is cut to the time
      // left, which gives one more try at about the deadline.
      if (now >= deadline) RaiseInUse(archivePath, *wait);
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      // Pauses run 5, 10, 20, 40, 80 and then 100 ms.
      pause = std::min(pause * 2, kLongestPause);
    }
  }
}

std::unique_ptr<rtl::TFileStream> OpenArchiveFile(const std::string& path, std::uint16_t mode, const InUseWait& wait) {
  std::unique_ptr<rtl::TFileStream> file;
  RetryWhileInUse(path, wait, [&] { file = std::make_unique<rtl::TFileStream>(path, mode); });
  return file;
}

std::unique_ptr<rtl::TFileStream> OpenArchiveForReading(const std::string& path, std::uint16_t mode,
                                                        const InUseWait& wait) {
  for (;;) {
    std::unique_ptr<rtl::TFileStream> file = OpenArchiveFile(path, mode, wait);
    if (!HasJournal(path)) return file;
    // This open has to close first, or it would block the exclusive one. Another program may get
    // in between the two, so the loop opens and looks again after the recovery.
    file.reset();
    const auto writer = OpenArchiveFile(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive, wait);
    RecoverArchive(*writer, path);
  }
}

ArchiveHold::ArchiveHold(TLOD& archive, HoldKind kind) : archive_(archive), kind_(kind) {
  if (archive.hold_ != nullptr) {
    if (kind == HoldKind::Writing && archive.hold_->Kind() != HoldKind::Writing) {
      rtl::Raise<ELodException>("The archive \"" + archive.FileName + "\" is held for reading only");
    }
    joined_ = archive.hold_;
    return;
  }
  if (kind == HoldKind::Writing) {
    file_ = OpenArchiveFile(archive.FileName, rtl::fmOpenReadWrite | rtl::fmShareExclusive, archive.WaitWhileInUse);
    RecoverArchive(*file_, archive.FileName);
  } else {
    file_ = OpenArchiveForReading(archive.FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite, archive.WaitWhileInUse);
  }
  // Read into a local, so a table that is refused leaves the archive's Header and Entries as they
  // were.
  ArchiveTable table = ReadArchiveTable(*file_, archive.FileName);
  // Noted before sorting, which would hide that the file's own order differs.
  archive.entriesAsInFile_ = InStrictOrder(table.entries);
  if (!archive.entriesAsInFile_) SortEntries(table.entries);
  archive.Header = table.header;
  archive.Entries = std::move(table.entries);
  // Registered last: a constructor that throws runs no destructor, and hold_ would be left
  // pointing at a dead object.
  archive.hold_ = this;
}

ArchiveHold::~ArchiveHold() {
  // A joined hold leaves hold_ alone, as the one it joined is still in use.
  if (joined_ == nullptr) archive_.hold_ = nullptr;
}

rtl::TStream& ArchiveHold::File() { return joined_ != nullptr ? joined_->File() : *file_; }

}  // namespace lod
