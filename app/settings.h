#pragma once

#include <string>
#include <vector>

namespace app {

// What the companion tool's commands do about backups: "--no-backup", "--overwrite-backup".
struct BackupChoices {
  bool noBackup = false;
  bool overwriteBackup = false;
};

struct TRunSettings {
  bool Silent = false;
  bool NoBackup = false;
  bool OverwriteBackup = false;
  std::string InputPath;
};

// Switches anywhere on the line take effect; the first other argument is the input, later
// ones are ignored. An empty argument ends the list.
TRunSettings ParseArguments(const std::vector<std::string>& arguments);

}  // namespace app
