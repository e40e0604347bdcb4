#include "os/posix/share_modes.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>

#include "os/os.h"

namespace os::posix {
namespace {

// One byte each, far beyond any data a file can hold, so the locks never touch real bytes.
// An open holds a shared lock on the byte of every right it uses and every right it denies.
enum Mark : off_t { kUsesRead, kUsesWrite, kDeniesRead, kDeniesWrite, kMarkCount };
constexpr off_t kFirstMark = std::numeric_limits<off_t>::max() - kMarkCount;

struct flock Range(short type, Mark mark) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kFirstMark + mark;
  range.l_len = 1;
  return range;
}

bool Hold(int fd, Mark mark) {
  struct flock range = Range(F_RDLCK, mark);
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Whether another open description holds the mark: a lock of this description's own never
// counts against it.
bool HeldElsewhere(int fd, Mark mark) {
  struct flock range = Range(F_WRLCK, mark);
  return fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

bool LocksUnsupported(int error) { return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP; }

}  // namespace

bool ClaimShareMode(int fd, bool reads, bool writes, std::uint32_t share) {
  const bool deniesRead = (share & kShareRead) == 0;
  const bool deniesWrite = (share & kShareWrite) == 0;
  const struct {
    bool applies;
    Mark mark;
    Mark conflicting;
  } claims[] = {{reads, kUsesRead, kDeniesRead},
                {writes, kUsesWrite, kDeniesWrite},
                {deniesRead, kDeniesRead, kUsesRead},
                {deniesWrite, kDeniesWrite, kUsesWrite}};
  // Marks first, checks after: of two opens racing for conflicting modes each sees the other,
  // so at worst both are refused, never both let in.
  for (const auto& claim : claims) {
    if (claim.applies && !Hold(fd, claim.mark)) {
      if (LocksUnsupported(errno)) return true;
      errno = EBUSY;
      return false;
    }
  }
  for (const auto& claim : claims) {
    if (claim.applies && HeldElsewhere(fd, claim.conflicting)) {
      errno = EBUSY;
      return false;
    }
  }
  return true;
}

}  // namespace os::posix
