#pragma once

#include <string>
#include <vector>

namespace app {

// One run of the tool over its arguments. Every failure is reported; the result is always 0.
int RunTool(const std::vector<std::string>& arguments);

}  // namespace app
