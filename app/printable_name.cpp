/*
 * Copies a name byte by byte, spelling control bytes as visible text: a line feed becomes "\x0A".
 */
#include "app/printable_name.h"

namespace app {

std::string PrintableName(const std::string& name) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : name) {
    // Where char is signed, a byte such as 0xE9 would be negative and count as below 0x20 without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace app
