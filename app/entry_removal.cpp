#include "app/entry_removal.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/failure_report.h"
#include "lod/archive/entry_file_name.h"
#include "lod/archive/table_check.h"

namespace app {

namespace {

struct Removal {
  std::string given;   // as the user typed it, for the report
  std::string stored;  // as the archive spells it, which names the backup
};

// Another entry of this run whose backup would be the same file, which holds only one of them.
std::optional<std::string> SharedBackupFile(const Removal& removal, const std::vector<Removal>& all) {
  const std::string file = lod::EntryFileName(removal.stored);
  for (const Removal& other : all) {
    if (other.stored != removal.stored && lod::IsSameFileName(lod::EntryFileName(other.stored), file)) {
      return other.stored;
    }
  }
  return std::nullopt;
}

}  // namespace

RemovalCount RemoveEntries(lod::TLOD& archive, const std::vector<std::string>& names, BackupChoices choices,
                           const std::function<void(const std::string& name, const std::string& why)>& report) {
  lod::RefuseDuplicateNames(archive.Entries, archive.FileName, "removed");
  RemovalCount count;
  std::vector<Removal> found;
  for (const std::string& name : names) {
    const int index = archive.Find(name);
    if (index < 0) {
      report(name, "no such entry");
      ++count.failed;
      continue;
    }
    // The backup is named as the entry is spelled in the archive, not as the user typed it.
    const std::string stored(archive.Entries[static_cast<std::size_t>(index)].NameView());
    const bool again = std::any_of(found.begin(), found.end(), [&](const Removal& r) { return r.stored == stored; });
    if (!again) found.push_back(Removal{name, stored});
  }
  std::vector<std::string> going;
  for (const Removal& removal : found) {
    if (!choices.noBackup) {
      if (const auto other = SharedBackupFile(removal, found)) {
        report(removal.given, "not removed, its backup would be the same file as that of \"" + *other + "\"");
        ++count.failed;
        continue;
      }
    }
    // Unlike a store, a removal leaves no copy behind: without its backup the entry stays.
    try {
      if (!choices.noBackup) archive.BackupEntryOrFail(removal.stored, choices.overwriteBackup);
    } catch (...) {
      report(removal.given, "not removed, its backup could not be made: " + FailureMessage(std::current_exception()));
      ++count.failed;
      continue;
    }
    going.push_back(removal.stored);
  }
  if (!going.empty()) count.removed = archive.Remove(going);
  return count;
}

}  // namespace app
