#pragma once
// A file is replaced by renaming a whole new one over it, so that the path holds the old file
// or the whole new one at every moment, whatever fails and wherever the writer is killed.

#include <cstddef>
#include <string>

#include "os/os.h"

namespace os::posix {

// Writes the bytes whole under a private name in the path's folder, then renames that file
// over the path. 0 on success, else the errno, and no private file is left. Refused before
// anything is written, and again just before the rename, when what is at the path is not a
// regular file (EISDIR for a folder, ENOTSUP for anything else) or, unless asked to replace
// it, is a read-only one (no owner write bit, as Windows' read-only attribute: EACCES). The
// rename needs no write bit on the old file, so none is ever changed. A symbolic link at the
// path counts as itself, as Windows counts a link by its own entry: it is replaced by the file,
// dangling or not, and what it leads to is never looked at. A kill can leave a private file,
// but never a partial one at the path.
int ReplaceWith(const std::string& path, const void* data, std::size_t count, ReadOnlyTarget readOnly);

}  // namespace os::posix
