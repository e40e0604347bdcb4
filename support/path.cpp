/*
 * Splits paths by scanning backwards for the last delimiter and cutting the string there.
 * Positions are 1-based, so 0 can mean "none" and a position also serves as the length of the part
 * up to and including the delimiter.
 */
#include "support/path.h"

#include <vector>

#include "os/os.h"

namespace support {

namespace {

const std::string& FolderDelimiters() {
  static const std::string delimiters = os::kPathDelimiters;
  return delimiters;
}

const std::string& ExtensionDelimiters() {
  static const std::string delimiters = "." + FolderDelimiters();
  return delimiters;
}

// trail[i] is true where byte i is the second byte of a double-byte character.
std::vector<bool> TrailBytes(const std::string& text) {
  std::vector<bool> trail(text.size(), false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Stepping over the trail byte keeps it from being tested as a lead byte itself; a lead byte
    // at the very end marks nothing.
    if (os::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) trail[++i] = true;
  }
  return trail;
}

// The dot counts only when no folder delimiter follows it: in "a.b\c" the last hit is the
// backslash at 4, so the result is 0.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t i = LastDelimiter(path, ExtensionDelimiters());
  return (i > 0 && path[i - 1] == '.') ? i : 0;
}

}  // namespace

std::size_t LastDelimiter(const std::string& path, const std::string& delimiters) {
  const std::vector<bool> trail = TrailBytes(path);
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '\0' || delimiters.find(c) == std::string::npos) continue;
    if (trail[i - 1]) {
      --i;  // skip the lead byte too
      continue;
    }
    return i;
  }
  return 0;
}

// For "dir\f.txt" the delimiter is at 4: the folder is "dir\", with its delimiter, and the name is
// "f.txt".
std::string PathFolder(const std::string& path) { return path.substr(0, LastDelimiter(path, FolderDelimiters())); }

std::string PathFileName(const std::string& path) { return path.substr(LastDelimiter(path, FolderDelimiters())); }

std::string PathExt(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot > 0 ? path.substr(dot - 1) : std::string();
}

// Without an extension the new one is simply appended; it must bring its own dot.
std::string ReplacePathExt(const std::string& path, const std::string& extension) {
  const std::size_t dot = ExtensionDot(path);
  return (dot > 0 ? path.substr(0, dot - 1) : path) + extension;
}

bool IsSlashAt(const std::string& path, std::size_t position) {
  if (position < 1 || position > path.size()) return false;
  const char c = path[position - 1];
  return (c == '\\' || c == '/') && !TrailBytes(path)[position - 1];
}

std::string StripTrailingSlash(const std::string& path) {
  return IsSlashAt(path, path.size()) ? path.substr(0, path.size() - 1) : path;
}

}  // namespace support
