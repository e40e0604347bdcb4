#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/entry_selection.h"
#include "app/settings.h"
#include "lod/archive/lod.h"

namespace app {

struct RemovalCount {
  std::size_t removed = 0;
  int failed = 0;
};

// Takes the entries the names and patterns select (SelectEntries) out of the archive in one
// table write, each backed up first as a replacement would be. A name or pattern that finds
// nothing, or an entry whose backup cannot be made, is handed to the reporter, and that entry
// stays; the others are still removed. A name that found a picture entry by its BMP file's
// name is handed to `note`.
RemovalCount RemoveEntries(lod::TLOD& archive, const std::vector<std::string>& names, BackupChoices choices,
                           const EntryReporter& report, const EntryReporter& note);

}  // namespace app
