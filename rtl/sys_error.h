#pragma once

#include <cstdint>
#include <string>

namespace rtl {

// The OS's text for an error code as messages show it: at most 255 characters, without
// trailing blanks, control bytes and periods.
std::string SysErrorMessage(std::uint32_t code);

}  // namespace rtl
