#pragma once
// Files that appear at their path whole or not at all. The bytes are written first, into a
// file without a name where the file system has them, else under a private name beside the
// path (".baleworth-<process>-<number>.new"), and only then does the file take the path, in
// one step. A failure leaves no private file behind; a kill can leave one, never a partial
// file at the path. Failures return false with the OS's last error set.

#include <cstdint>
#include <string>

namespace support {

// Makes a file holding exactly these bytes appear at the path, but only where nothing is yet:
// false with os::kErrorFileExists when something is there, a dangling symbolic link included.
bool PublishNewFile(const std::string& path, const void* data, std::uint32_t count);
// The same under a private name: the way taken where no unnamed file can be made.
bool PublishUnderPrivateName(const std::string& path, const void* data, std::uint32_t count);

// What a replacement does with a read-only file at its path.
enum class ReadOnlyTarget { Refuse, Replace };

// Makes a file holding exactly these bytes take the path, replacing a file that is there; a
// read-only one is refused (os::kErrorAccessDenied) unless asked to be replaced too, a folder
// (os::kErrorIsFolder) and anything else that is not a file (os::kErrorNotRegularFile) always.
// What is there is looked at before the bytes are written and again just before they take
// its place. A symbolic link at the path is replaced itself: nothing is written through it,
// and what it leads to keeps its content and its attributes.
bool ReplaceFileWith(const std::string& path, const void* data, std::uint32_t count, ReadOnlyTarget readOnly);

}  // namespace support
