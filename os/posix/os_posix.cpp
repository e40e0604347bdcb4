// The seam on POSIX systems: Win32 file semantics emulated on file descriptors. Sharing
// rules become advisory locks: a whole-file lock other programs see (shared, or exclusive for
// an open that shares nothing) and the exact share modes (share_modes.h), so that two runs of
// the tool keep out of each other as they would on Windows.

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "os/os.h"
#include "os/posix/ascii_case.h"
#include "os/posix/last_error.h"
#include "os/posix/path_resolution.h"
#include "os/posix/share_modes.h"
#include "os/posix/write_all.h"

namespace os {

const std::uint32_t kErrorFileNotFound = ENOENT;
const std::uint32_t kErrorPathNotFound = ENOTDIR;
const std::uint32_t kErrorInvalidName = ENAMETOOLONG;
const std::uint32_t kErrorFileExists = EEXIST;
const std::uint32_t kErrorAlreadyExists = EEXIST;
const std::uint32_t kErrorFileTooLarge = EFBIG;
const std::uint32_t kErrorAccessDenied = EACCES;
// "Operation not supported": the file exists and could be opened, but is not one the tool works on.
const std::uint32_t kErrorNotRegularFile = ENOTSUP;
// The share-mode emulation refuses a conflicting open with "Device or resource busy".
const std::uint32_t kErrorSharingViolation = EBUSY;
// What O_NOFOLLOW gives for a link: "Too many levels of symbolic links".
const std::uint32_t kErrorSymbolicLink = ELOOP;
const std::uint32_t kErrorIsFolder = EISDIR;
const std::uint32_t kErrorNotSupported = EOPNOTSUPP;

const char kPathDelimiters[] = "\\/";

namespace {

using posix::Fail;
using posix::FailFromErrno;

thread_local std::uint32_t lastError = 0;
std::uint32_t errorMode = 0;

int Descriptor(Handle file) { return static_cast<int>(file); }

int OpenFlags(std::uint32_t access, std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  int flags = O_CLOEXEC;
  if ((flagsAndAttributes & kFlagOpenReparsePoint) != 0) flags |= O_NOFOLLOW;
  const bool writes = (access & kGenericWrite) != 0;
  // A writer opens for reading too: the lock that records its share mode needs read access.
  flags |= writes ? O_RDWR : O_RDONLY;
  switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways:
    case kOpenAlways: flags |= O_CREAT; break;
    default: break;
  }
  return flags;
}

// Windows refuses to open a read-only file for writing whoever asks, root included.
bool IsReadOnlyFile(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0; }

// The kernel's generated files report size 0 while they hold data, so a whole-file read
// would store nothing.
bool IsOnPseudoFileSystem(int fd) {
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  switch (info.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: return true;
    default: return false;
  }
}

int RefusalOfType(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  return S_ISREG(mode) ? 0 : ENOTSUP;
}

// 0 for an open regular file the tool may work on, else the error that refuses it.
int RefusalOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  if (const int refusal = RefusalOfType(info.st_mode); refusal != 0) return refusal;
  return IsOnPseudoFileSystem(fd) ? ENOTSUP : 0;
}

// Opens and locks as the sharing asks; -1 with the last error set on failure. A device is
// refused before it is opened, since opening one can act on it (a tape rewinds). The check
// after the open is the one that counts; the open is non-blocking so that a FIFO put in
// place meanwhile cannot stall it.
// `before` is what the path named before the open, nothing when it named nothing.
int OpenLocked(const std::string& native, int flags, std::uint32_t access, std::uint32_t share,
               const struct stat* before) {
  if (before != nullptr && S_ISLNK(before->st_mode)) return Fail(ELOOP), -1;
  if (before != nullptr && RefusalOfType(before->st_mode) == ENOTSUP) return Fail(ENOTSUP), -1;
  const int fd = open(native.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) return FailFromErrno(), -1;
  const int refusal = RefusalOf(fd);
  if (refusal != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int code = refusal != 0 ? refusal : errno;
    close(fd);
    return Fail(code), -1;
  }
  const int lock = (share == kShareNone ? LOCK_EX : LOCK_SH) | LOCK_NB;
  // Every open takes the whole-file lock first, so an exclusive one keeps out every other open
  // by itself: the marks of its share mode would only say so again.
  const bool shared = flock(fd, lock) == 0 &&
                      (share == kShareNone ||
                       posix::ClaimShareMode(fd, (access & kGenericRead) != 0, (access & kGenericWrite) != 0, share));
  if (!shared) {
    const int code = (errno == EWOULDBLOCK) ? EBUSY : errno;
    close(fd);
    return Fail(code), -1;
  }
  return fd;
}

std::uint32_t AttributesOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return kAttributeDirectory;
  return (info.st_mode & S_IWUSR) == 0 ? kAttributeReadOnly : kAttributeNormal;
}

std::string Native(const std::string& path) { return posix::ResolveNativePath(path); }

}  // namespace

namespace posix {

bool Fail(int code) {
  lastError = static_cast<std::uint32_t>(code);
  return false;
}

bool FailFromErrno() { return Fail(errno); }

}  // namespace posix

Handle FileOpen(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                std::uint32_t flagsAndAttributes) {
  const std::string native = Native(path);
  if (native.empty()) return Fail(ENOENT), kInvalidHandle;
  const int flags = OpenFlags(access, disposition, flagsAndAttributes);
  // Where links are not followed, a link's target is not looked at.
  struct stat before {};
  const bool found = ((flags & O_NOFOLLOW) != 0 ? lstat(native.c_str(), &before) : stat(native.c_str(), &before)) == 0;
  // Creating a new file reports an existing one as existing, read-only or not.
  if ((access & kGenericWrite) != 0 && disposition != kCreateNew && found && IsReadOnlyFile(before)) {
    return Fail(EACCES), kInvalidHandle;
  }
  const int fd = OpenLocked(native, flags, access, share, found ? &before : nullptr);
  if (fd < 0) return kInvalidHandle;
  // Emptying waits for the lock, so a file in use is never truncated under its reader. A file
  // that is empty already is not truncated: ext4 takes any truncation to zero for a file being
  // rewritten and starts writing it to disk when it is closed, which a journal removed a
  // moment later never needs.
  struct stat opened {};
  if (disposition == kCreateAlways && (fstat(fd, &opened) != 0 || opened.st_size != 0) && ftruncate(fd, 0) != 0) {
    const int code = errno;
    close(fd);
    return Fail(code), kInvalidHandle;
  }
  return fd;
}

bool FileRead(Handle file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  auto* bytes = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  bool ok = true;
  while (ok && total < count) {
    const ssize_t got = read(Descriptor(file), bytes + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    ok = got > 0 || FailFromErrno();
    if (ok) total += static_cast<std::uint32_t>(got);
  }
  if (done != nullptr) *done = total;
  return ok;
}

bool FileWrite(Handle file, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  std::size_t written = 0;
  const bool ok = posix::WriteAll(Descriptor(file), buffer, count, &written) || FailFromErrno();
  if (done != nullptr) *done = static_cast<std::uint32_t>(written);
  return ok;
}

bool FileSeek(Handle file, std::int64_t distance, SeekOrigin origin, std::int64_t* newPosition) {
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(Descriptor(file), static_cast<off_t>(distance), whence);
  if (position < 0) return FailFromErrno();
  if (newPosition != nullptr) *newPosition = position;
  return true;
}

std::uint32_t FileSize(Handle file, std::uint32_t* high) {
  struct stat info {};
  if (fstat(Descriptor(file), &info) != 0) {
    FailFromErrno();
    return kInvalidFileSize;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (high != nullptr) *high = static_cast<std::uint32_t>(size >> 32);
  if ((size & 0xFFFFFFFFu) == kInvalidFileSize) lastError = 0;
  return static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
}

bool FileTruncate(Handle file, std::int64_t length) {
  const off_t end = static_cast<off_t>(length);
  return (ftruncate(Descriptor(file), end) == 0 && lseek(Descriptor(file), end, SEEK_SET) == end) || FailFromErrno();
}

bool FileClose(Handle file) { return close(Descriptor(file)) == 0 || FailFromErrno(); }

bool RemoveFile(const std::string& path) { return unlink(Native(path).c_str()) == 0 || FailFromErrno(); }

std::uint32_t GetAttributes(const std::string& path) {
  struct stat info {};
  if (stat(Native(path).c_str(), &info) != 0) {
    FailFromErrno();
    return kInvalidAttributes;
  }
  return AttributesOf(info);
}

bool SetAttributes(const std::string& path, std::uint32_t attributes) {
  const std::string native = Native(path);
  struct stat info {};
  if (stat(native.c_str(), &info) != 0) return FailFromErrno();
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & kAttributeReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return chmod(native.c_str(), mode) == 0 || FailFromErrno();
}

bool FindEntryAttributes(const std::string& path, std::uint32_t* attributes) {
  struct stat info {};
  if (lstat(Native(path).c_str(), &info) != 0) return FailFromErrno();
  if (attributes != nullptr) *attributes = AttributesOf(info);
  return true;
}

std::uint32_t SetErrorMode(std::uint32_t mode) {
  const std::uint32_t previous = errorMode;
  errorMode = mode;
  return previous;
}

bool MakeDirectory(const std::string& path) { return mkdir(Native(path).c_str(), 0777) == 0 || FailFromErrno(); }

std::string FullPathName(const std::string& path) {
  std::string native = path;
  for (char& c : native) c = (c == '\\') ? '/' : c;
  if (native.empty()) return Fail(ENOENT), std::string();
  if (native.front() != '/') {
    std::vector<char> cwd(PATH_MAX);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return FailFromErrno(), std::string();
    native = std::string(cwd.data()) + "/" + native;
  }
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= native.size(); ++i) {
    if (i < native.size() && native[i] != '/') {
      part += native[i];
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  std::string full;
  for (const std::string& p : parts) full += "/" + p;
  if (full.empty() || native.back() == '/') full += "/";
  return full;
}

std::uint32_t LastError() { return lastError; }

void SetLastErrorCode(std::uint32_t code) { lastError = code; }

std::string ErrorText(std::uint32_t code) { return std::strerror(static_cast<int>(code)); }

bool IsLeadByte(unsigned char) { return false; }

bool SameTextInUserLocale(std::string_view a, std::string_view b) { return posix::SameIgnoringAsciiCase(a, b); }

std::string AnsiToOemText(const std::string& text) { return text; }

// The path the program was started by, as execve got it (after any PATH lookup), not the
// file a link leads to: a link "h3sprite" to the tool works on "h3sprite.lod". Its folder is
// made absolute and resolved; the name stays the link's own.
std::string ExecutablePath() {
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr || *started == '\0') return Fail(ENOENT), std::string();
  const std::string path = started;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) return FailFromErrno(), std::string();
  const std::string full = resolved.get();
  return (full.back() == '/' ? full : full + "/") + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(getpid()); }

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

void ReleaseConsole() {}

// Without a desktop the dialog becomes a line on the console: failures on standard error.
int MessageDialog(const std::string& text, const std::string& caption, std::uint32_t flags) {
  const std::string line = caption + ": " + text + "\n";
  const int fd = (flags & kMessageBoxError) == kMessageBoxError ? STDERR_FILENO : STDOUT_FILENO;
  posix::WriteAll(fd, line.data(), line.size());
  return 1;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteStandardOutput(const std::string& bytes) { posix::WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void WriteStandardError(const std::string& bytes) { posix::WriteAll(STDERR_FILENO, bytes.data(), bytes.size()); }

}  // namespace os
