/*
 * Reads, writes, appends and replaces whole files, creating missing folders on the way to a write.
 * Failures are carried in the system's last error code: the low-level helpers leave it set, and
 * the public calls turn it into an exception or a result. Handles pass to a HandleGuard once known
 * to be valid. Because the code is read late, no step in between may disturb it.
 */
#include "support/file_io.h"

#include <limits>

#include "support/os_error.h"
#include "support/path.h"

namespace support {

namespace {

// Sets the error mode for the length of a scope and puts the previous one back on every way out.
// It cannot be copied, since a copy would restore the mode a second time.
class ErrorModeScope {
 public:
  ErrorModeScope() : previous_(os::SetErrorMode(os::kFailCriticalErrors)) {}
  ~ErrorModeScope() { os::SetErrorMode(previous_); }
  ErrorModeScope(const ErrorModeScope&) = delete;
  ErrorModeScope& operator=(const ErrorModeScope&) = delete;

 private:
  std::uint32_t previous_;
};

bool IsFolder(const std::string& path) {
  // A failed query gives kInvalidAttributes, which must be ruled out before testing the directory
  // bit.
  const std::uint32_t attributes = os::GetAttributes(path);
  return attributes != os::kInvalidAttributes && (attributes & os::kAttributeDirectory) != 0;
}

// The dispositions that can bring a new file into being; only for these is it right to create
// folders first.
bool MayCreate(std::uint32_t disposition) {
  return disposition == os::kCreateNew || disposition == os::kCreateAlways || disposition == os::kOpenAlways;
}

// CreateFolderTree, naming the folder whose creation failed: the one asked for or a parent.
bool MakeFolderTree(const std::string& folder, std::string* failed) {
  // An empty name counts as present, so a path without a folder part needs no creation.
  if (folder.empty() || IsFolder(folder)) return true;
  const std::string full = os::FullPathName(folder);
  if (full.empty()) {
    *failed = folder;
    return false;
  }
  const std::string parent = PathFolder(StripTrailingSlash(full));
  if (parent == folder) return true;  // a root: nothing above it to create
  // Parents come first: for a\b\c with only a present, b is made and then c. The innermost call
  // that fails sets the name, and the outer ones pass it on unchanged.
  if (!MakeFolderTree(parent, failed)) return false;
  if (os::MakeDirectory(folder)) return true;
  // Another process may have made it meanwhile; what counts is that it exists. If not, the
  // failure to report is the creation's, not that of the look that followed it.
  const std::uint32_t error = os::LastError();
  if (IsFolder(folder)) return true;
  // The IsFolder query may have overwritten the code, so the saved one is put back for whoever
  // raises the error.
  os::SetLastErrorCode(error);
  *failed = folder;
  return false;
}

// The folders of a file about to be written; a failure names the folder that could not be made.
void MakeFoldersOf(const std::string& path) {
  std::string failed;
  if (!MakeFolderTree(PathFolder(path), &failed)) RaiseOSErrorFor(failed);
}

os::Handle OpenForReading(const std::string& path) {
  // Opening an existing file creates no folders, so a wrong path fails without leaving any behind.
  const os::Handle handle = CreateFileWithFolders(path, os::kGenericRead, os::kShareRead, os::kOpenExisting,
                                                  os::kAttributeNormal | os::kFlagSequentialScan);
  if (handle == os::kInvalidHandle) RaiseOSError();
  return handle;
}

// Sizes of 2 GiB and more are beyond every size the tool handles; refused before allocating.
std::uint32_t WholeFileSize(os::Handle handle) {
  std::uint32_t high = 0;
  const std::uint32_t low = os::FileSize(handle, &high);
  // The invalid-size value can also be the genuine low half of a large size, so only the last
  // error tells the two apart.
  if (low == os::kInvalidFileSize && os::LastError() != 0) RaiseOSError();
  if (high != 0 || low > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    // The size query itself succeeded, so a code is set here for the exception to report.
    os::SetLastErrorCode(os::kErrorFileTooLarge);
    RaiseOSError();
  }
  return low;
}

void ReadExactly(os::Handle handle, void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  // A short read counts as a failure. An empty request skips the system call, so an empty file's
  // buffer may be null.
  if (count != 0 && (!os::FileRead(handle, buffer, count, &done) || done != count)) RaiseOSError();
}

void WriteExactly(os::Handle handle, const void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  if (count != 0 && (!os::FileWrite(handle, buffer, count, &done) || done != count)) RaiseOSError();
}

}  // namespace

void ClearReadOnly(const std::string& path) {
  const std::uint32_t attributes = os::GetAttributes(path);
  // Touches the file only when the bit is set and keeps the other attributes. The result of the
  // change is not checked: a file that stays read-only shows up when it is opened.
  if (attributes != os::kInvalidAttributes && (attributes & os::kAttributeReadOnly) != 0) {
    os::SetAttributes(path, attributes & ~os::kAttributeReadOnly);
  }
}

bool IsExistingFile(const std::string& path) {
  // Keeps the system from showing a dialog, for instance for a drive without a medium, during the
  // queries below.
  ErrorModeScope noCriticalErrorDialogs;
  const std::uint32_t attributes = os::GetAttributes(path);
  if (attributes != os::kInvalidAttributes) return (attributes & os::kAttributeDirectory) == 0;
  const std::uint32_t error = os::LastError();
  // These codes settle that there is no such file. Other codes leave it open, and the directory
  // listing decides.
  if (error == os::kErrorFileNotFound || error == os::kErrorPathNotFound || error == os::kErrorInvalidName) {
    return false;
  }
  // A file held open by another process can refuse its attributes but still be listed.
  std::uint32_t found = 0;
  return os::FindEntryAttributes(path, &found) && (found & os::kAttributeDirectory) == 0;
}

bool CreateFolderTree(const std::string& folder) {
  std::string failed;
  return MakeFolderTree(folder, &failed);
}

os::Handle CreateFileWithFolders(const std::string& path, std::uint32_t access, std::uint32_t share,
                                 std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  // A folder that cannot be made is reported like a failed open, by the invalid handle, so callers
  // need only one check.
  if (MayCreate(disposition) && !CreateFolderTree(PathFolder(path))) return os::kInvalidHandle;
  return os::FileOpen(path, access, share, disposition, flagsAndAttributes);
}

TByteDynArray ReadFileBytes(const std::string& path) {
  HandleGuard file(OpenForReading(path));
  // The size is taken once. A file that shrinks before the read raises an error; bytes added after
  // that point are not read.
  TByteDynArray bytes(WholeFileSize(file.Get()));
  ReadExactly(file.Get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

rtl::TPageBuffer ReadFileBuffer(const std::string& path) {
  HandleGuard file(OpenForReading(path));
  rtl::TPageBuffer bytes(WholeFileSize(file.Get()));
  ReadExactly(file.Get(), bytes.Data(), static_cast<std::uint32_t>(bytes.Size()));
  return bytes;
}

std::string ReadFileText(const std::string& path) {
  HandleGuard file(OpenForReading(path));
  std::string text(WholeFileSize(file.Get()), '\0');
  ReadExactly(file.Get(), text.data(), static_cast<std::uint32_t>(text.size()));
  return text;
}

void WriteFileBuffer(const std::string& path, const void* buffer, std::uint32_t count) {
  // Truncates a file that is already there, and no other process can open it until the handle
  // closes.
  const os::Handle handle =
      CreateFileWithFolders(path, os::kGenericWrite, os::kShareNone, os::kCreateAlways, os::kAttributeNormal);
  if (handle == os::kInvalidHandle) RaiseOSError();
  HandleGuard file(handle);
  WriteExactly(file.Get(), buffer, count);
}

void WriteFileBytes(const std::string& path, const TByteDynArray& bytes) {
  WriteFileBuffer(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void WriteFileText(const std::string& path, const std::string& text) {
  WriteFileBuffer(path, text.data(), static_cast<std::uint32_t>(text.size()));
}

bool WriteNewFileBytes(const std::string& path, const TByteDynArray& bytes) {
  MakeFoldersOf(path);
  if (PublishNewFile(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return true;
  // An existing file is an expected outcome and gives false; other failures raise. The code has to
  // be read before another system call replaces it.
  if (os::LastError() == os::kErrorFileExists) return false;
  RaiseOSErrorFor(path);
}

void ReplaceFileBytes(const std::string& path, const TByteDynArray& bytes, ReadOnlyTarget readOnly) {
  // Made beforehand, so that a missing folder is reported by its own name and not by the file's.
  MakeFoldersOf(path);
  if (!ReplaceFileWith(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()), readOnly)) {
    RaiseOSErrorFor(path);
  }
}

void AppendFileBuffer(const std::string& path, const void* buffer, std::uint32_t count) {
  // The system refuses to open a read-only file for writing. The attribute is not set again
  // afterwards.
  ClearReadOnly(path);
  const os::Handle handle =
      CreateFileWithFolders(path, os::kGenericWrite, os::kShareNone, os::kOpenAlways, os::kAttributeNormal);
  if (handle == os::kInvalidHandle) RaiseOSError();
  HandleGuard file(handle);
  // By now the file exists, so appending nothing still creates a missing file.
  if (count == 0) return;
  std::int64_t end = 0;
  // An opened file starts at position 0; without this move the new bytes would overwrite its
  // beginning.
  if (!os::FileSeek(file.Get(), 0, os::SeekOrigin::End, &end)) RaiseOSError();
  WriteExactly(file.Get(), buffer, count);
}

void AppendFileText(const std::string& path, const std::string& text) {
  AppendFileBuffer(path, text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace support
