// Files take their names in one step: an unnamed file gets its first name by a link, and a
// named one moves by a rename.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/os.h"
#include "os/posix/last_error.h"
#include "os/posix/path_resolution.h"

namespace os {

using posix::Fail;
using posix::FailFromErrno;
using posix::ResolveNativePath;

Handle CreateUnnamedFile(const std::string& folder) {
  const std::string native = ResolveNativePath(folder);
  const int fd = open(native.empty() ? "." : native.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  // Kernels without O_TMPFILE see only O_DIRECTORY and answer EISDIR.
  const bool unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
  return Fail(unsupported ? EOPNOTSUPP : errno), kInvalidHandle;
}

bool NameUnnamedFile(Handle file, const std::string& path) {
  // Linking by descriptor needs a privilege; linking the /proc name of it does not.
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  const std::string native = ResolveNativePath(path);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  const int code = errno;
  return Fail((code == ENOENT && access("/proc/self/fd", F_OK) != 0) ? EOPNOTSUPP : code);
}

// A rename that refuses to replace leaves no second name; file systems without it (EINVAL)
// still have hard links, and those without hard links (FAT) have the rename.
bool MoveFileTo(const std::string& from, const std::string& to, MoveMode mode) {
  const std::string source = ResolveNativePath(from);
  const std::string target = ResolveNativePath(to);
  if (mode == MoveMode::ReplaceExisting) return rename(source.c_str(), target.c_str()) == 0 || FailFromErrno();
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return FailFromErrno();
  if (link(source.c_str(), target.c_str()) != 0) return FailFromErrno();
  unlink(source.c_str());
  return true;
}

// Read-only as Windows' attribute: no owner write bit.
bool LookAtEntry(const std::string& path, EntryKind* kind) {
  struct stat info {};
  EntryKind found = EntryKind::None;
  if (lstat(ResolveNativePath(path).c_str(), &info) != 0) {
    if (errno != ENOENT) return FailFromErrno();
  } else if (S_ISLNK(info.st_mode)) {
    found = EntryKind::Link;
  } else if (S_ISDIR(info.st_mode)) {
    found = EntryKind::Folder;
  } else if (!S_ISREG(info.st_mode)) {
    found = EntryKind::Other;
  } else {
    found = (info.st_mode & S_IWUSR) == 0 ? EntryKind::ReadOnlyFile : EntryKind::File;
  }
  if (kind != nullptr) *kind = found;
  return true;
}

}  // namespace os
