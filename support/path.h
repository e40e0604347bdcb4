#pragma once
// File-name splitting at the platform's delimiters (os::kPathDelimiters: "\" and "/", and
// ":" on Windows); in a double-byte code page the second byte of a character is never taken
// for a delimiter or a dot.

#include <string>

namespace support {

// 1-based position of the last byte of path that is one of delimiters; 0 if there is none.
std::size_t LastDelimiter(const std::string& path, const std::string& delimiters);

std::string PathFolder(const std::string& path);
std::string PathFileName(const std::string& path);
std::string PathExt(const std::string& path);
std::string ReplacePathExt(const std::string& path, const std::string& extension);
bool IsSlashAt(const std::string& path, std::size_t position);
std::string StripTrailingSlash(const std::string& path);

}  // namespace support
