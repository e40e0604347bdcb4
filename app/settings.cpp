/*
 * Sorts the command line into switches and one input path in a single pass, starting from the
 * defaults.
 */
#include "app/settings.h"

#include "rtl/ascii.h"

namespace app {

TRunSettings ParseArguments(const std::vector<std::string>& arguments) {
  TRunSettings settings;
  for (const std::string& argument : arguments) {
    if (argument.empty()) break;
    if (rtl::SameTextAscii(argument, "/Silent")) {
      settings.Silent = true;
    } else if (rtl::SameTextAscii(argument, "/NoBackup")) {
      settings.NoBackup = true;
    } else if (rtl::SameTextAscii(argument, "/OverwriteBackup")) {
      settings.OverwriteBackup = true;
    } else if (settings.InputPath.empty()) {
      // What matches no switch counts as a path: "a.bmp /Silent b.bmp" gives InputPath "a.bmp"
      // with Silent set.
      settings.InputPath = argument;
    }
  }
  return settings;
}

}  // namespace app
