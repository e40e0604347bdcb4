#pragma once
// The POSIX side's last error, shared by its files.

namespace os::posix {

// Sets the last error to the code; always false, so that a failing call can return it.
bool Fail(int code);
bool FailFromErrno();

}  // namespace os::posix
