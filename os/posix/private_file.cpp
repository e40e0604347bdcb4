/*
 * Puts bytes into a new file under a private name. WritePrivateFile tries an unnamed file first
 * and links it to its name after the last byte; where that is not supported, at the open or at the
 * link, WriteUnderPrivateName writes all the bytes to a named file instead. Both remove a named
 * file whose write or close failed.
 */
#include "os/posix/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "os/posix/write_all.h"

namespace os::posix {

namespace {

// A private name left by a killed run whose process number has come round again is skipped.
constexpr int kNameAttempts = 16;

// Short, so that it fits wherever the path's own name does.
std::string PrivateNameIn(const std::string& folder) {
  // Process number and counter together keep threads and running processes from choosing the same
  // name.
  static std::atomic<unsigned> counter{0};
  return folder + ".baleworth-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".new";
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

int Descriptor::Close() {
  const int result = close(fd_);
  // Cleared even when close fails, so the destructor does not close a number that may by now
  // belong to another file.
  fd_ = -1;
  return result;
}

int OpenUnnamed(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Kernels without O_TMPFILE see only O_DIRECTORY and answer EISDIR.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
}

int LinkUnnamed(int fd, const std::string& path) {
  // Linking by descriptor needs a privilege; linking the /proc name of it does not.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int code = errno;
  // ENOENT can mean a missing target folder or a missing /proc; only the second calls for the
  // fallback.
  return (code == ENOENT && access("/proc/self/fd", F_OK) != 0) ? EOPNOTSUPP : code;
}

int WriteUnderPrivateName(const std::string& path, const void* data, std::size_t count, std::string* name) {
  const std::string folder = FolderOf(path);
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
    *name = PrivateNameIn(folder);
    fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  Descriptor file(fd);
  if (file.Get() < 0) return errno;
  if (!WriteAll(file.Get(), data, count) || file.Close() != 0) {
    // Saved first, because unlink can change errno.
    const int code = errno;
    unlink(name->c_str());
    return code;
  }
  return 0;
}

int WritePrivateFile(const std::string& path, const void* data, std::size_t count, std::string* name) {
  const std::string folder = FolderOf(path);
  Descriptor file(OpenUnnamed(folder));
  if (file.Get() < 0) {
    return errno == EOPNOTSUPP ? WriteUnderPrivateName(path, data, count, name) : errno;
  }
  // Needs no unlink: a file without a name disappears when its descriptor closes.
  if (!WriteAll(file.Get(), data, count)) return errno;
  // Starts as EEXIST so that the loop is entered; after that, only a taken name is tried again.
  int code = EEXIST;
  for (int attempt = 0; code == EEXIST && attempt < kNameAttempts; ++attempt) {
    *name = PrivateNameIn(folder);
    code = LinkUnnamed(file.Get(), *name);
  }
  if (code == EOPNOTSUPP) return WriteUnderPrivateName(path, data, count, name);
  if (code != 0) return code;
  // The name exists by now, so a failed close has to remove it.
  if (file.Close() != 0) {
    code = errno;
    unlink(name->c_str());
    return code;
  }
  return 0;
}

}  // namespace os::posix
