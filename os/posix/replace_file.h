#pragma once
// A file is replaced by renaming a whole new one over it, so that the path holds the old file
// or the whole new one at every moment, whatever fails and wherever the writer is killed.

#include <cstddef>
#include <string>

namespace os::posix {

// Writes the bytes whole under a private name in the path's folder, then renames that file
// over the path. 0 on success, else the errno, and no private file is left. Refused before
// anything is written, and again just before the rename, when what is at the path is not a
// regular file (EISDIR for a folder, ENOTSUP for anything else) or is a read-only one (no
// owner write bit, as Windows' read-only attribute: EACCES). A symbolic link at the path
// counts as what it leads to, and is itself replaced by the file; a dangling one counts as
// nothing. A kill can leave a private file, but never a partial one at the path.
int ReplaceWith(const std::string& path, const void* data, std::size_t count);

}  // namespace os::posix
