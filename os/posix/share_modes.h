#pragma once
// Windows share modes between open files, which advisory whole-file locks cannot express: a
// reader that denies writers must keep out a later writer that denies nothing.

#include <cstdint>

namespace os::posix {

// Records what the open file description `fd` uses (reading, writing) and denies (the rights
// `share` leaves out), and checks the other open descriptions of the file: false with errno
// EBUSY when this open uses a right another one denies or denies a right another one uses,
// as Windows refuses such an open. Never blocks. The record lasts until the description is
// closed. A file system without the locks this needs gets no record and no check.
bool ClaimShareMode(int fd, bool reads, bool writes, std::uint32_t share);

}  // namespace os::posix
