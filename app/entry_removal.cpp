#include "app/entry_removal.h"

#include <exception>

#include "app/failure_report.h"

namespace app {

RemovalCount RemoveEntries(lod::TLOD& archive, const std::vector<std::string>& names, BackupChoices choices,
                           const std::function<void(const std::string& name, const std::string& why)>& report) {
  RemovalCount count;
  std::vector<std::string> going;
  for (const std::string& name : names) {
    const int index = archive.Find(name);
    if (index < 0) {
      report(name, "no such entry");
      ++count.failed;
      continue;
    }
    // The backup is named as the entry is spelled in the archive, not as the user typed it.
    const std::string stored(archive.Entries[static_cast<std::size_t>(index)].NameView());
    // Unlike a store, a removal leaves no copy behind: without its backup the entry stays.
    try {
      if (!choices.noBackup) archive.BackupEntryOrFail(stored, choices.overwriteBackup);
    } catch (...) {
      report(name, "not removed, its backup could not be made: " + FailureMessage(std::current_exception()));
      ++count.failed;
      continue;
    }
    going.push_back(stored);
  }
  if (!going.empty()) count.removed = archive.Remove(going);
  return count;
}

}  // namespace app
