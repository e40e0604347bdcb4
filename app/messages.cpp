/*
 * Sends a message one of two ways, chosen by settings.Silent: to a standard stream, converted to
 * the OEM code page and ended with CRLF, or unconverted to a message box.
 */
#include "app/messages.h"

#include "os/os.h"
#include "support/message_box.h"

namespace app {

void ShowError(const TRunSettings& settings, const std::string& text) {
  if (settings.Silent) {
    os::WriteStandardError(os::AnsiToOemText(text) + "\r\n");
  } else {
    support::ShowMessageBox(text, kCaption, os::kMessageBoxError);
  }
}

void ShowText(const TRunSettings& settings, const std::string& text) {
  if (settings.Silent) {
    os::WriteStandardOutput(os::AnsiToOemText(text) + "\r\n");
  } else {
    support::ShowMessageBox(text, kCaption, os::kMessageBoxInformation);
  }
}

}  // namespace app
