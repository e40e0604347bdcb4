/*
 * Makes a uniquely named folder for a test and removes it on destruction, and lists a folder's
 * entries in a stable order.
 */
#include "temp_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <system_error>

namespace testing_support {

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("baleworth-test-" + std::to_string(stamp) + "-" +
                                                      std::to_string(seed()) + "-" + std::to_string(counter++));
    // create_directory returns false when the folder already exists, so a name in use leads to
    // another round with a new random number and counter value, and no folder is ever shared.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files left by a test must not keep the folder alive.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // Adds the owner's rights to those already there.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
