#include "os/posix/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "os/posix/write_all.h"

namespace os::posix {

namespace {

// The folder part with its trailing "/", or empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failure of the close (a delayed write error) can be reported.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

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
  const std::string folder = FolderOf(path);
  Descriptor file(open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  // Kernels without O_TMPFILE see only O_DIRECTORY and answer EISDIR.
  if (file.Get() < 0) return (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) ? EOPNOTSUPP : errno;
  if (!WriteAll(file.Get(), data, count)) return errno;
  // Linking by descriptor needs a privilege; linking the /proc name of it does not.
  const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int code = errno;
    return (code == ENOENT && access("/proc/self/fd", F_OK) != 0) ? EOPNOTSUPP : code;
  }
  return 0;
}

int PublishUnderPrivateName(const std::string& path, const void* data, std::size_t count) {
  static std::atomic<unsigned> counter{0};
  // Short, so that it fits wherever the path's own name does.
  const std::string temporary = FolderOf(path) + ".baleworth-" + std::to_string(getpid()) + "-" +
                                std::to_string(counter.fetch_add(1)) + ".new";
  Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.Get() < 0) return errno;
  if (!WriteAll(file.Get(), data, count) || file.Close() != 0) {
    const int code = errno;
    unlink(temporary.c_str());
    return code;
  }
  return Claim(temporary, path);
}

int PublishNew(const std::string& path, const void* data, std::size_t count) {
  const int code = PublishUnnamed(path, data, count);
  return code == EOPNOTSUPP ? PublishUnderPrivateName(path, data, count) : code;
}

}  // namespace os::posix
