/*
 * Turns the OS's last error code into an EOSError. The three public raisers share one helper,
 * which reads that code before building any text that might overwrite it.
 */
#include "support/os_error.h"

#include "os/os.h"
#include "rtl/sys_error.h"

namespace support {

namespace {

[[noreturn]] void RaiseOSErrorAt(const void* address, const std::string& path = {}) {
  const std::uint32_t code = os::LastError();
  rtl::RaiseAt(EOSError(OSErrorMessage(code), code, path), address);
}

}  // namespace

std::string OSErrorMessage(std::uint32_t code) {
  if (code == 0) return "A call to an OS function failed";
  return "System Error.  Code: " + std::to_string(code) + ".\r\n" + rtl::SysErrorMessage(code);
}

// The return address is taken here rather than in the helper, so it points into this function's
// caller.
void RaiseOSError() { RaiseOSErrorAt(__builtin_return_address(0)); }

void RaiseOSErrorFor(const std::string& path) { RaiseOSErrorAt(__builtin_return_address(0), path); }

std::intptr_t CheckOSResult(std::intptr_t value) {
  if (value == 0) RaiseOSErrorAt(__builtin_return_address(0));
  return value;
}

}  // namespace support
