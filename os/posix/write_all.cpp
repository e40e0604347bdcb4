/*
 * Loops over write until the count is reached or a call fails; a count of 0 succeeds without a
 * call.
 */
#include "os/posix/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace os::posix {

bool WriteAll(int fd, const void* data, std::size_t count, std::size_t* done) {
  const char* bytes = static_cast<const char*>(data);
  std::size_t total = 0;
  bool ok = true;
  while (ok && total < count) {
    const ssize_t written = write(fd, bytes + total, count - total);
    if (written < 0 && errno == EINTR) continue;
    // write leaves errno alone when it returns 0.
    if (written == 0) errno = EIO;
    ok = written > 0;
    if (ok) total += static_cast<std::size_t>(written);
  }
  if (done != nullptr) *done = total;
  return ok;
}

}  // namespace os::posix
