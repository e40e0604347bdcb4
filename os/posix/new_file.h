#pragma once
// A new file is written whole before it gets its name, so that nobody ever sees it empty or
// half-written, and a full disk or a kill leaves no file at the name.

#include <cstddef>
#include <string>

namespace os::posix {

// Writes the bytes into an unnamed file in the path's folder (O_TMPFILE), then links it to
// the path, which must not exist yet. A kill leaves nothing behind. 0 on success, else the
// errno: EOPNOTSUPP when the file system, or a system without /proc, cannot do it.
int PublishUnnamed(const std::string& path, const void* data, std::size_t count);

// The same under a private name beside the path, then renamed to the path by a rename that
// refuses to replace (or linked there and removed); a kill before that can leave the private
// name behind. 0 on success, else the errno.
int PublishUnderPrivateName(const std::string& path, const void* data, std::size_t count);

// PublishUnnamed where the file system allows it, else PublishUnderPrivateName.
int PublishNew(const std::string& path, const void* data, std::size_t count);

}  // namespace os::posix
