#include "os/posix/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/posix/private_file.h"

namespace os::posix {

namespace {

// 0 when a new file may take the path: nothing is there, a link, or a regular file that is not
// read-only or may be replaced as such.
int RefusalOfTarget(const std::string& path, ReadOnlyTarget readOnly) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(info.st_mode)) return 0;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return ENOTSUP;
  return readOnly == ReadOnlyTarget::Refuse && (info.st_mode & S_IWUSR) == 0 ? EACCES : 0;
}

}  // namespace

int ReplaceWith(const std::string& path, const void* data, std::size_t count, ReadOnlyTarget readOnly) {
  if (const int refusal = RefusalOfTarget(path, readOnly); refusal != 0) return refusal;
  std::string temporary;
  if (const int code = WritePrivateFile(path, data, count, &temporary); code != 0) return code;
  // The path may have changed while the bytes were written.
  int code = RefusalOfTarget(path, readOnly);
  if (code == 0 && rename(temporary.c_str(), path.c_str()) != 0) code = errno;
  if (code != 0) unlink(temporary.c_str());
  return code;
}

}  // namespace os::posix
