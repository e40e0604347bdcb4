#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lod/archive/archive_hold.h"

namespace app {

struct AddCount {
  int stored = 0;
  int failed = 0;
};

struct AddReporters {
  std::function<void(const std::string& file, const std::string& why)> failure;
  // Something the user must know about a file that was stored, such as a backup not made.
  std::function<void(const std::string& file, const std::string& what)> notice;
  // Before each file: how many are done, of how many, and the file's path.
  std::function<void(std::size_t done, std::size_t total, const std::string& file)> progress;
};

// Stores each file as one drop of it on the tool would, in order and in this one process:
// the same route, backup and all-or-nothing store, the archive created empty when missing,
// and the sprite archive and object list file looked for beside the archive. A failure is
// handed to the reporter with the file's path and the drop's message, and the next file goes on.
// Unlike a drop, each file waits as `wait` says while another program holds the archive.
AddCount AddFiles(const std::string& archivePath, const std::vector<std::string>& files, BackupChoices choices,
                  const lod::InUseWait& wait, const AddReporters& report);

}  // namespace app
