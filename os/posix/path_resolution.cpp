#include "os/posix/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "os/posix/ascii_case.h"

namespace os::posix {

namespace {

// lstat, so that a dangling symbolic link counts as existing.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The smallest matching name, so that the choice does not depend on the folder's order.
std::optional<std::string> FindCaseVariant(const std::string& folder, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringAsciiCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  return best;
}

// Empty components vanish: "/a//b/" gives "a" and "b". ResolveNativePath puts the outer slashes
// back.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The path when its folder is there as spelt and only its last name is not (a file not made
// yet, a journal looked for): then that name alone is looked up, not every folder above it.
// Nothing for a path whose walk below would spell it differently.
std::optional<std::string> InExistingFolder(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == native.size()) return std::nullopt;
  const std::string folder = native.substr(0, slash);
  const std::string name = native.substr(slash + 1);
  if (name == "." || name == ".." || native.find("//") != std::string::npos || !Exists(folder)) return std::nullopt;
  return Join(folder, FindCaseVariant(folder, name).value_or(name));
}

}  // namespace

std::string ResolveNativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  if (native.empty() || Exists(native)) return native;
  if (auto inFolder = InExistingFolder(native)) return *inFolder;

  std::string resolved = native.front() == '/' ? "/" : "";
  bool matching = true;
  for (const std::string& part : SplitComponents(native)) {
    std::string next = Join(resolved, part);
    if (matching && !Exists(next)) {
      const auto variant = (part == "." || part == "..") ? std::nullopt : FindCaseVariant(resolved, part);
      if (variant) {
        next = Join(resolved, *variant);
      } else {
        matching = false;
      }
    }
    resolved = next;
  }
  if (native.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

}  // namespace os::posix
