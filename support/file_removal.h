#pragma once

#include <string>

namespace support {

// Deletes the file. One that is already gone counts as deleted; any other failure raises
// EOSError.
void RemoveFile(const std::string& path);

}  // namespace support
