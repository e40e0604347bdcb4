#pragma once

#include <string>

namespace support {

// The application folder with its trailing delimiter, fixed at start-up.
const std::string& AppPath();
void InitAppPath();

}  // namespace support
