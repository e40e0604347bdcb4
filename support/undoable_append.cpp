#include "support/undoable_append.h"

#include <limits>
#include <utility>

#include "support/file_io.h"
#include "support/file_removal.h"
#include "support/os_error.h"
#include "support/path.h"

namespace support {

namespace {

bool IsMissing(std::uint32_t error) { return error == os::kErrorFileNotFound || error == os::kErrorPathNotFound; }

[[noreturn, gnu::noinline]] void RaiseWriteFailure(const std::string& path) {
  const std::uint32_t code = os::LastError();
  const std::string why = code == os::kErrorSymbolicLink ? "It is a symbolic link, which is never written through"
                                                          : OSErrorMessage(code);
  rtl::RaiseAt(EOSError("Cannot write file \"" + path + "\". " + why, code), __builtin_return_address(0));
}

os::Handle OpenWithoutFollowingLinks(const std::string& path) {
  return os::FileOpen(path, os::kGenericRead | os::kGenericWrite, os::kShareNone, os::kOpenExisting,
                      os::kAttributeNormal | os::kFlagOpenReparsePoint);
}

// A write-protected file is made writable, as the append has always done; a link is never
// looked through for that.
os::Handle OpenForAppending(const std::string& path) {
  const os::Handle handle = OpenWithoutFollowingLinks(path);
  if (handle != os::kInvalidHandle || os::LastError() != os::kErrorAccessDenied) return handle;
  std::uint32_t attributes = 0;
  if (!os::FindEntryAttributes(path, &attributes) || (attributes & os::kAttributeReadOnly) == 0 ||
      (attributes & os::kAttributeDirectory) != 0) {
    os::SetLastErrorCode(os::kErrorAccessDenied);
    return os::kInvalidHandle;
  }
  ClearReadOnly(path);
  return OpenWithoutFollowingLinks(path);
}

// Lengths stay below 2 GiB, as the journal that records them needs.
std::int64_t LengthOf(os::Handle handle) {
  std::uint32_t high = 0;
  const std::uint32_t low = os::FileSize(handle, &high);
  if (low == os::kInvalidFileSize && os::LastError() != 0) return -1;
  if (high != 0 || low > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    os::SetLastErrorCode(os::kErrorFileTooLarge);
    return -1;
  }
  return low;
}

}  // namespace

UndoableAppend::UndoableAppend(std::string path, std::string text, std::string newFileText)
    : path_(std::move(path)), text_(std::move(text)), newFileText_(std::move(newFileText)) {
  handle_ = OpenForAppending(path_);
  if (handle_ == os::kInvalidHandle) {
    if (!IsMissing(os::LastError())) RaiseWriteFailure(path_);
    if (!CreateFolderTree(PathFolder(path_))) RaiseWriteFailure(path_);
    return;
  }
  oldLength_ = LengthOf(handle_);
  if (oldLength_ < 0 || NewLength() > std::numeric_limits<std::int32_t>::max()) {
    if (oldLength_ >= 0) os::SetLastErrorCode(os::kErrorFileTooLarge);
    const std::uint32_t error = os::LastError();
    os::FileClose(handle_);
    os::SetLastErrorCode(error);
    RaiseWriteFailure(path_);
  }
}

UndoableAppend::~UndoableAppend() {
  if (handle_ != os::kInvalidHandle) os::FileClose(handle_);
}

std::int64_t UndoableAppend::NewLength() const {
  return Existed() ? oldLength_ + static_cast<std::int64_t>(text_.size())
                   : static_cast<std::int64_t>(newFileText_.size());
}

void UndoableAppend::Write() {
  if (!Existed()) {
    if (!os::PublishNewFile(path_, newFileText_.data(), static_cast<std::uint32_t>(newFileText_.size()))) {
      RaiseWriteFailure(path_);
    }
    created_ = true;
    return;
  }
  std::int64_t position = 0;
  std::uint32_t done = 0;
  if (!os::FileSeek(handle_, oldLength_, os::SeekOrigin::Begin, &position) ||
      (!text_.empty() && (!os::FileWrite(handle_, text_.data(), static_cast<std::uint32_t>(text_.size()), &done) ||
                          done != text_.size()))) {
    RaiseWriteFailure(path_);
  }
}

void UndoableAppend::Undo() {
  if (Existed()) {
    if (!os::FileTruncate(handle_, oldLength_)) RaiseWriteFailure(path_);
  } else if (created_) {
    RemoveFile(path_);
    created_ = false;
  }
}

void UndoAppendLeftBehind(const std::string& path, bool existed, std::int64_t oldLength, std::int64_t newLength) {
  const os::Handle handle = OpenWithoutFollowingLinks(path);
  if (handle == os::kInvalidHandle) return;
  const std::int64_t length = LengthOf(handle);
  // A new file appeared whole, so only one of exactly its length can be the run's.
  const bool ours = existed ? length >= oldLength && length <= newLength : length == newLength;
  if (existed && ours) os::FileTruncate(handle, oldLength);
  os::FileClose(handle);
  if (!existed && ours) os::RemoveFile(path);
}

}  // namespace support
