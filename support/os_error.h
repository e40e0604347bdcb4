#pragma once

#include <cstdint>
#include <string>

#include "rtl/exception.h"

namespace support {

class EOSError : public rtl::Exception {
 public:
  EOSError(std::string message, std::uint32_t code, std::string path = {})
      : Exception(std::move(message)), OSErrorCode(code), Path(std::move(path)) {}
  std::uint32_t OSErrorCode;
  // The file or folder the failed call was about, where the raiser names one. It stays out of
  // the message, whose text is fixed; reports in the tool's own wording add it.
  std::string Path;
};

// "System Error.  Code: %d.\r\n%s", or the generic text when the OS reports no code.
std::string OSErrorMessage(std::uint32_t code);

// Raises EOSError for the current OS error code, at the address of the call.
[[noreturn, gnu::noinline]] void RaiseOSError();
// The same, naming the file or folder the failed call was about.
[[noreturn, gnu::noinline]] void RaiseOSErrorFor(const std::string& path);

// The value itself when it is not 0; raises EOSError otherwise.
[[gnu::noinline]] std::intptr_t CheckOSResult(std::intptr_t value);

}  // namespace support
