/*
 * Hands the dialog's arguments and its result through the OS layer unchanged.
 */
#include "support/message_box.h"

#include "os/os.h"

namespace support {

int ShowMessageBox(const std::string& text, const std::string& caption, std::uint32_t flags) {
  return os::MessageDialog(text, caption, flags);
}

}  // namespace support
