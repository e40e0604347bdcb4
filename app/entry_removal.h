#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lod/archive/lod.h"

namespace app {

struct RemovalCount {
  std::size_t removed = 0;
  int failed = 0;
};

// Takes the named entries out of the archive in one table write, each backed up first as a
// replacement would be. A name that is not there, or whose backup cannot be made, is handed to
// the reporter and stays; the others are still removed.
RemovalCount RemoveEntries(lod::TLOD& archive, const std::vector<std::string>& names, BackupChoices choices,
                           const std::function<void(const std::string& name, const std::string& why)>& report);

}  // namespace app
