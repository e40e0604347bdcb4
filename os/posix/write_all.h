#pragma once

#include <cstddef>

namespace os::posix {

// Writes every byte, resuming after short writes and interruptions. False with errno set
// when the descriptor refuses; a write that makes no progress counts as EIO.
bool WriteAll(int fd, const void* data, std::size_t count);

}  // namespace os::posix
