/*
 * Prepares an append completely before writing, so that it can be taken back. The constructor
 * opens an existing file, fits the text to its lines and keeps the handle, which also records that
 * the file existed. NewLength is therefore settled before Write, which either appends through that
 * handle or publishes a new file; Undo reverses whichever happened. UndoAppendLeftBehind works
 * without the object, from recorded lengths alone.
 */
#include "support/undoable_append.h"

#include <limits>
#include <string_view>
#include <utility>

#include "support/file_io.h"
#include "support/file_removal.h"
#include "support/os_error.h"
#include "support/path.h"
#include "support/private_file.h"

namespace support {

namespace {

bool IsMissing(std::uint32_t error) { return error == os::kErrorFileNotFound || error == os::kErrorPathNotFound; }

[[noreturn, gnu::noinline]] void RaiseWriteFailure(const std::string& path) {
  // Read before the message is built, since later calls may change the last error.
  const std::uint32_t code = os::LastError();
  const std::string why =
      code == os::kErrorSymbolicLink ? "It is a symbolic link, which is never written through" : OSErrorMessage(code);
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
  // Any failure but a refusal goes back with its error intact, because the constructor uses it to
  // tell a missing file from a real failure.
  if (handle != os::kInvalidHandle || os::LastError() != os::kErrorAccessDenied) return handle;
  std::uint32_t attributes = 0;
  if (!os::FindEntryAttributes(path, &attributes) || (attributes & os::kAttributeReadOnly) == 0 ||
      (attributes & os::kAttributeDirectory) != 0) {
    // The attribute lookup may have changed the last error, so the original refusal is put back.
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
  // The low word alone does not prove a failure; the last error must be set as well.
  if (low == os::kInvalidFileSize && os::LastError() != 0) return -1;
  if (high != 0 || low > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    os::SetLastErrorCode(os::kErrorFileTooLarge);
    return -1;
  }
  return low;
}

// The whole file, read from its start; false when a read fails.
bool ReadWhole(os::Handle handle, std::int64_t length, std::string& content) {
  content.assign(static_cast<std::size_t>(length), '\0');
  std::int64_t position = 0;
  if (!os::FileSeek(handle, 0, os::SeekOrigin::Begin, &position)) return false;
  std::size_t got = 0;
  while (got < content.size()) {
    std::uint32_t done = 0;
    if (!os::FileRead(handle, content.data() + got, static_cast<std::uint32_t>(content.size() - got), &done)) {
      return false;
    }
    // The file ended before the expected length; the content is then cut to what was read.
    if (done == 0) break;
    got += done;
  }
  content.resize(got);
  return true;
}

// True when the text, without its final line break, stands in the content as whole lines.
bool HoldsAsWholeLines(std::string_view content, std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return false;
  // With content "ab\r\nb\r\n" and text "b", the hit at 1 follows "a" and is rejected; the one at
  // 4 stands between line breaks and counts.
  for (std::size_t at = content.find(text); at != std::string_view::npos; at = content.find(text, at + 1)) {
    const std::size_t end = at + text.size();
    const bool startsALine = at == 0 || content[at - 1] == '\n';
    const bool endsALine = end == content.size() || content[end] == '\r' || content[end] == '\n';
    if (startsALine && endsALine) return true;
  }
  return false;
}

}  // namespace

// A list whose last line has no line break would glue the new line to it; lines it already
// holds are not listed twice.
void UndoableAppend::FitTextToTheLines() {
  std::string content;
  if (!ReadWhole(handle_, oldLength_, content)) RaiseWriteFailure(path_);
  if (HoldsAsWholeLines(content, text_)) {
    // An empty text makes NewLength equal OldLength, and Write then only seeks.
    text_.clear();
  } else if (!content.empty() && content.back() != '\n') {
    // The break becomes part of the text and so of NewLength: 10 old bytes and a 5-byte text give
    // 17.
    text_.insert(0, "\r\n");
  }
}

UndoableAppend::UndoableAppend(std::string path, std::string text, std::string newFileText)
    : path_(std::move(path)), text_(std::move(text)), newFileText_(std::move(newFileText)) {
  handle_ = OpenForAppending(path_);
  if (handle_ == os::kInvalidHandle) {
    if (!IsMissing(os::LastError())) RaiseWriteFailure(path_);
    // The handle stays invalid, which marks the file as new. Its folder must exist before Write
    // can publish into it.
    if (!CreateFolderTree(PathFolder(path_))) RaiseWriteFailure(path_);
    return;
  }
  // A constructor that throws gets no destructor call, so the handle has to be closed here.
  try {
    oldLength_ = LengthOf(handle_);
    if (oldLength_ < 0) RaiseWriteFailure(path_);
    FitTextToTheLines();
    if (NewLength() > std::numeric_limits<std::int32_t>::max()) {
      os::SetLastErrorCode(os::kErrorFileTooLarge);
      RaiseWriteFailure(path_);
    }
  } catch (...) {
    os::FileClose(handle_);
    handle_ = os::kInvalidHandle;
    throw;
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
    if (!PublishNewFile(path_, newFileText_.data(), static_cast<std::uint32_t>(newFileText_.size()))) {
      RaiseWriteFailure(path_);
    }
    // Set only after publishing succeeded, so Undo never removes a file that someone else put at
    // the path meanwhile.
    created_ = true;
    return;
  }
  std::int64_t position = 0;
  std::uint32_t done = 0;
  // Reading the content moved the file position, hence the seek. A write that stores fewer bytes
  // than asked counts as a failure too.
  if (!os::FileSeek(handle_, oldLength_, os::SeekOrigin::Begin, &position) ||
      (!text_.empty() && (!os::FileWrite(handle_, text_.data(), static_cast<std::uint32_t>(text_.size()), &done) ||
                          done != text_.size()))) {
    RaiseWriteFailure(path_);
  }
}

void UndoableAppend::Undo() {
  if (Existed()) {
    // Works after a complete, partial or missing write alike, since the old length was recorded
    // before any of them.
    if (!os::FileTruncate(handle_, oldLength_)) RaiseWriteFailure(path_);
  } else if (created_) {
    RemoveFile(path_);
    // A second Undo then leaves the path alone.
    created_ = false;
  }
}

void UndoAppendLeftBehind(const std::string& path, bool existed, std::int64_t oldLength, std::int64_t newLength) {
  const os::Handle handle = OpenWithoutFollowingLinks(path);
  if (handle == os::kInvalidHandle) return;
  const std::int64_t length = LengthOf(handle);
  // A new file appeared whole, so only one of exactly its length can be the run's.
  const bool ours = existed ? length >= oldLength && length <= newLength : length == newLength;
  // With lengths 100 and 117 recorded, a file of 100 to 117 bytes is cut to 100, while one of 118
  // is left alone. A failed length query gives -1, which matches no recorded length.
  if (existed && ours) os::FileTruncate(handle, oldLength);
  // Closed before the removal, because a handle opened without sharing can block deletion on
  // Windows.
  os::FileClose(handle);
  if (!existed && ours) os::RemoveFile(path);
}

}  // namespace support
