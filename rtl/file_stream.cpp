#include "rtl/file_stream.h"

#include "rtl/exception.h"
#include "rtl/sys_error.h"

namespace rtl {

namespace {

std::uint32_t AccessOf(std::uint16_t mode) {
  switch (mode & 0x3) {
    case fmOpenWrite: return os::kGenericWrite;
    case fmOpenReadWrite: return os::kGenericRead | os::kGenericWrite;
    // Read access also covers the unassigned access value 3.
    default: return os::kGenericRead;
  }
}

std::uint32_t ShareOf(std::uint16_t mode) {
  switch (mode & 0xF0) {
    case fmShareDenyWrite: return os::kShareRead;
    case fmShareDenyRead: return os::kShareWrite;
    case fmShareDenyNone: return os::kShareRead | os::kShareWrite;
    // Both fmShareExclusive and a mode without sharing bits end here, so leaving out the sharing
    // value locks others out.
    default: return os::kShareNone;
  }
}

[[gnu::noinline]] os::Handle OpenOrRaise(const std::string& fileName, std::uint16_t mode) {
  const os::Handle handle =
      mode == fmCreate ? os::FileOpen(fileName, os::kGenericRead | os::kGenericWrite, os::kShareNone, os::kCreateAlways,
                                      os::kAttributeNormal)
                       : os::FileOpen(fileName, AccessOf(mode), ShareOf(mode), os::kOpenExisting, os::kAttributeNormal);
  if (handle == os::kInvalidHandle) {
    // Fetched before the message is built, since further system calls could replace the error
    // code.
    const std::uint32_t error = os::LastError();
    std::string message = "Cannot open file \"" + fileName + "\". " + SysErrorMessage(error);
    if (error == os::kErrorSharingViolation) RaiseAt(EFileInUse(std::move(message)), __builtin_return_address(0));
    RaiseAt(EFOpenError(std::move(message)), __builtin_return_address(0));
  }
  return handle;
}

}  // namespace

THandleStream::~THandleStream() {
  if (handle_ != os::kInvalidHandle) os::FileClose(handle_);
}

std::int32_t THandleStream::Read(void* buffer, std::int32_t count) {
  std::uint32_t done = 0;
  // A failed read looks the same as the end of the file: both give 0.
  if (count <= 0 || !os::FileRead(handle_, buffer, static_cast<std::uint32_t>(count), &done)) return 0;
  return static_cast<std::int32_t>(done);
}

std::int32_t THandleStream::Write(const void* buffer, std::int32_t count) {
  std::uint32_t done = 0;
  if (count <= 0 || !os::FileWrite(handle_, buffer, static_cast<std::uint32_t>(count), &done)) return 0;
  return static_cast<std::int32_t>(done);
}

std::int64_t THandleStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t position = -1;
  if (!os::FileSeek(handle_, offset, static_cast<os::SeekOrigin>(origin), &position)) return -1;
  return position;
}

std::int64_t THandleStream::Size() {
  std::uint32_t high = 0;
  const std::uint32_t low = os::FileSize(handle_, &high);
  // That value may be a failure or a size; seeking tells them apart.
  if (low == os::kInvalidFileSize) return TStream::Size();
  return static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
}

void THandleStream::SetSize(std::int64_t newSize) {
  if (!os::FileTruncate(handle_, newSize)) RaiseWriteError();
}

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode)
    : THandleStream(OpenOrRaise(fileName, mode)), fileName_(fileName) {}

}  // namespace rtl
