#pragma once

#include <cstdint>
#include <string>

#include "rtl/exception.h"

namespace support {

class EOSError : public rtl::Exception {
 public:
  EOSError(std::string message, std::uint32_t code) : Exception(std::move(message)), OSErrorCode(code) {}
  std::uint32_t OSErrorCode;
};

// "System Error.  Code: %d.\r\n%s", or the generic text when the OS reports no code.
std::string OSErrorMessage(std::uint32_t code);

// Raises EOSError for the current OS error code, at the address of the call.
[[noreturn, gnu::noinline]] void RaiseOSError();

// The value itself when it is not 0; raises EOSError otherwise.
[[gnu::noinline]] std::intptr_t CheckOSResult(std::intptr_t value);

}  // namespace support
