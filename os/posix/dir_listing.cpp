/*
 * Lists a folder through readdir, using lstat on each item to tell real folders from links, and
 * answers how this system treats wildcards and separators.
 */
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "os/os.h"
#include "os/posix/path_resolution.h"

namespace os {

namespace {

struct DirectoryStream {
  DIR* dir;
  ~DirectoryStream() {
    if (dir != nullptr) closedir(dir);
  }
};

}  // namespace

bool ListDirectory(const std::string& path, std::vector<DirectoryItem>& items) {
  const std::string native = posix::ResolveNativePath(path);
  const DirectoryStream stream{opendir(native.empty() ? "." : native.c_str())};
  if (stream.dir == nullptr) {
    SetLastErrorCode(static_cast<std::uint32_t>(errno));
    return false;
  }
  const std::string prefix = native.empty() || native.back() == '/' ? native : native + "/";
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, and a
    // failed lstat in the previous round may have left it set.
    errno = 0;
    const dirent* item = readdir(stream.dir);
    if (item == nullptr) break;
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // An item that vanished since the folder was read is listed as a file, and its open fails.
    const bool folder = lstat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // Appended, so what the caller's vector held stays, as do items read before a failure.
    items.push_back(DirectoryItem{name, folder});
  }
  if (errno != 0) {
    SetLastErrorCode(static_cast<std::uint32_t>(errno));
    return false;
  }
  return true;
}

bool ExpandsOwnWildcards() { return false; }

char ShownSeparator() { return '/'; }

}  // namespace os
