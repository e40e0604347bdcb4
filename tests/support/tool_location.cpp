/*
 * Finds the built executables through the environment variable BALEWORTH_BIN_DIR and a suffix
 * fixed at build time, and copies the tool from there into a test's folder.
 */
#include "tool_location.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

std::string ExecutableSuffix() { return BALEWORTH_EXECUTABLE_SUFFIX; }

std::string BinaryDir() {
  const char* dir = std::getenv("BALEWORTH_BIN_DIR");
  // An empty value counts as unset; it would otherwise give paths relative to the current folder.
  if (dir == nullptr || *dir == '\0') throw std::runtime_error("BALEWORTH_BIN_DIR is not set");
  return dir;
}

std::string BuiltExecutable(const std::string& baseName) {
  return (std::filesystem::path(BinaryDir()) / (baseName + ExecutableSuffix())).string();
}

std::string InstallTool(const TempFolder& folder, const std::string& baseName) {
  namespace fs = std::filesystem;
  // The base name goes to the copy alone; the source is the built baleworth whatever the name.
  const fs::path target = folder.Path() / (baseName + ExecutableSuffix());
  fs::copy_file(BuiltExecutable("baleworth"), target, fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(BinaryDir()) / "ReadMe.txt", folder.Path() / "ReadMe.txt",
                fs::copy_options::overwrite_existing);
  return target.string();
}

}  // namespace testing_support
