#include "os/posix/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/posix/private_file.h"
#include "os/posix/write_all.h"

namespace os::posix {

namespace {

// Gives the private file the path unless something is there. A rename that refuses to
// replace leaves no second name; file systems without it (EINVAL) still have hard links, and
// those without hard links (FAT) have the rename.
int Claim(const std::string& temporary, const std::string& path) {
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int code = errno;
  if (code == EINVAL || code == ENOSYS) code = link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
  unlink(temporary.c_str());
  return code;
}

}  // namespace

int PublishUnnamed(const std::string& path, const void* data, std::size_t count) {
  Descriptor file(OpenUnnamed(FolderOf(path)));
  if (file.Get() < 0) return errno;
  if (!WriteAll(file.Get(), data, count)) return errno;
  return LinkUnnamed(file.Get(), path);
}

int PublishUnderPrivateName(const std::string& path, const void* data, std::size_t count) {
  std::string temporary;
  const int code = WriteUnderPrivateName(path, data, count, &temporary);
  return code != 0 ? code : Claim(temporary, path);
}

int PublishNew(const std::string& path, const void* data, std::size_t count) {
  const int code = PublishUnnamed(path, data, count);
  return code == EOPNOTSUPP ? PublishUnderPrivateName(path, data, count) : code;
}

}  // namespace os::posix
