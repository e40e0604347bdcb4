#pragma once

#include <string>
#include <vector>

namespace app {

// The archive the tool works on: the executable's path with the extension ".lod". An empty
// path means the lookup of the executable's path failed; its OS error is raised.
std::string ArchivePathFor(const std::string& executablePath);

// One run of the tool over its arguments. Every failure is reported; the result is always 0.
int RunTool(const std::vector<std::string>& arguments);

}  // namespace app
