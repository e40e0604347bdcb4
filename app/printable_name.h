#pragma once

#include <string>

namespace app {

// Control bytes (below 0x20, and 0x7F) shown as "\xHH", so that a name from an archive cannot
// break the tool's lines or steer the terminal.
std::string PrintableName(const std::string& name);

}  // namespace app
