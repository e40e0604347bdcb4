#include "app/entry_removal.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/entry_selection.h"
#include "app/failure_report.h"
#include "app/plain_failure.h"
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
                           const EntryReporter& report, const EntryReporter& note) {
  lod::RefuseDuplicateNames(archive.Entries, archive.FileName, "removed");
  RemovalCount count;
  const EntrySelection selection = SelectEntries(archive, names);
  for (const std::string& given : selection.unmatched) {
    report(given, NothingFoundText(given));
    ++count.failed;
  }
  for (const EntrySelection::PictureAlias& alias : selection.aliases) note(alias.given, PictureAliasText(alias.entry));
  // The backup is named as the entry is spelled in the archive, not as the user typed it.
  std::vector<Removal> found;
  for (const std::size_t index : selection.indexes) {
    const std::string stored(archive.Entries[index].NameView());
    found.push_back(Removal{stored, stored});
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
      report(removal.given, "not removed, its backup could not be made: " + PlainFailureText(std::current_exception()));
      ++count.failed;
      continue;
    }
    going.push_back(removal.stored);
  }
  if (!going.empty()) count.removed = archive.Remove(going);
  return count;
}

}  // namespace app
