#pragma once

#include <cstdint>
#include <string>

namespace support {

// A modal message box without owner window; returns the button pressed.
int ShowMessageBox(const std::string& text, const std::string& caption, std::uint32_t flags);

}  // namespace support
