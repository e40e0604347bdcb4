#pragma once

#include <cstddef>

namespace os::posix {

// Writes every byte, resuming after short writes and interruptions. False with errno set
// when the descriptor refuses; a write that makes no progress counts as EIO. *done, when
// given, counts the bytes written, also on failure.
bool WriteAll(int fd, const void* data, std::size_t count, std::size_t* done = nullptr);

}  // namespace os::posix
