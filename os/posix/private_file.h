#pragma once
// The pieces whole-file writes are made of: a descriptor that closes itself, files without a
// name, and files written whole under a private name beside the path they are meant for. The
// private names begin with ".baleworth-" and end in ".new".

#include <cstddef>
#include <string>

namespace os::posix {

// The folder part of a path with its trailing "/", or empty for a bare name.
std::string FolderOf(const std::string& path);

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failure of the close (a delayed write error) can be reported.
  int Close();

 private:
  int fd_;
};

// Opens a new file without a name in the folder (empty for the current one) for writing
// (O_TMPFILE). -1 with errno set on failure: EOPNOTSUPP when the file system or the kernel
// cannot make one.
int OpenUnnamed(const std::string& folder);

// Gives an open unnamed file the path, which must not exist yet. 0, else the errno:
// EOPNOTSUPP on a system without /proc.
int LinkUnnamed(int fd, const std::string& path);

// Writes the bytes into a new file under a private name in the path's folder and closes it,
// checking the close. 0 with the name, else the errno, and no file is left.
int WriteUnderPrivateName(const std::string& path, const void* data, std::size_t count, std::string* name);

// The same, but where the file system allows it the bytes go into an unnamed file first, which
// gets the private name only once it is whole: a kill during the write leaves nothing behind.
int WritePrivateFile(const std::string& path, const void* data, std::size_t count, std::string* name);

}  // namespace os::posix
