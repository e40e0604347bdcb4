#pragma once
// Whole-file operations: each opens the file, does its work with one read or write call and
// closes the file again, also when it fails. Failures raise EOSError.

#include <cstdint>
#include <string>
#include <vector>

#include "os/os.h"
#include "rtl/page_buffer.h"
#include "support/private_file.h"

namespace support {

using TByteDynArray = std::vector<std::uint8_t>;

// An existing file, not a folder. Never fails.
bool IsExistingFile(const std::string& path);
// Whether the folder exists afterwards; creates missing parents first. Never raises.
bool CreateFolderTree(const std::string& folder);
// os::FileOpen, creating the missing folders first for dispositions that may create the file.
os::Handle CreateFileWithFolders(const std::string& path, std::uint32_t access, std::uint32_t share,
                                 std::uint32_t disposition, std::uint32_t flagsAndAttributes);

// Makes a write-protected file writable again; does nothing to anything else.
void ClearReadOnly(const std::string& path);

TByteDynArray ReadFileBytes(const std::string& path);
// The same bytes, read once into a buffer that nothing touched before.
rtl::TPageBuffer ReadFileBuffer(const std::string& path);
std::string ReadFileText(const std::string& path);

void WriteFileBuffer(const std::string& path, const void* buffer, std::uint32_t count);
void WriteFileBytes(const std::string& path, const TByteDynArray& bytes);
void WriteFileText(const std::string& path, const std::string& text);
// As WriteFileBytes, but never over an existing file: false when the file exists already, a
// symbolic link included, dangling or not. The file appears complete or not at all, also when
// the write fails or the run is killed. A failure's EOSError names the file, or the folder
// that could not be made.
bool WriteNewFileBytes(const std::string& path, const TByteDynArray& bytes);

// As WriteFileBytes, but the path holds the old file or the whole new one at every moment,
// also when the write fails or the run is killed, and a symbolic link at the path is replaced
// itself, never written through. A read-only file is not replaced unless asked: that fails with
// os::kErrorAccessDenied and leaves the file and its attribute as they are. A failure's EOSError
// names the file, or the folder that could not be made.
void ReplaceFileBytes(const std::string& path, const TByteDynArray& bytes,
                      ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

void AppendFileBuffer(const std::string& path, const void* buffer, std::uint32_t count);
void AppendFileText(const std::string& path, const std::string& text);

// Closes an OS handle when it goes out of scope.
class HandleGuard {
 public:
  explicit HandleGuard(os::Handle handle) : handle_(handle) {}
  ~HandleGuard() { os::FileClose(handle_); }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  os::Handle Get() const { return handle_; }

 private:
  os::Handle handle_;
};

}  // namespace support
