#pragma once

#include <string>

#include "temp_folder.h"

namespace testing_support {

// The folder holding the built executables (BALEWORTH_BIN_DIR, set by the test runner).
std::string BinaryDir();
// The built executable of that base name, with the platform's executable suffix.
std::string BuiltExecutable(const std::string& baseName);
// Copies the tool into the folder under another name, with ReadMe.txt beside it, as a user
// installs it; returns the copy's path.
std::string InstallTool(const TempFolder& folder, const std::string& baseName);
// The platform's executable suffix ("" or ".exe").
std::string ExecutableSuffix();

}  // namespace testing_support
