/*
 * Shortens the system's error text first and strips its tail afterwards, so a cut that lands on a
 * blank leaves none behind.
 */
#include "rtl/sys_error.h"

#include "os/os.h"

namespace rtl {

std::string SysErrorMessage(std::uint32_t code) {
  constexpr std::size_t kMaxLength = 255;
  std::string text = os::ErrorText(code);
  if (text.size() > kMaxLength) text.resize(kMaxLength);
  while (!text.empty()) {
    // As a signed char, a byte above 127 would be negative and be stripped like a control byte.
    const auto last = static_cast<unsigned char>(text.back());
    if (last > 32 && last != '.') break;
    text.pop_back();
  }
  return text;
}

}  // namespace rtl
