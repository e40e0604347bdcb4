#pragma once

#include <cstdint>
#include <string>

#include "os/os.h"
#include "rtl/stream.h"

namespace rtl {

// Open modes: an access value combined with a sharing value.
inline constexpr std::uint16_t fmCreate = 0xFF00;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;

// A stream over an OS file handle that it owns and closes.
class THandleStream : public TStream {
 public:
  explicit THandleStream(os::Handle handle) : handle_(handle) {}
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  // Asked of the file in one call, not by seeking to its end and back.
  std::int64_t Size() override;
  // Cuts or extends the file; "Stream write error" when the OS refuses.
  void SetSize(std::int64_t newSize) override;

 private:
  os::Handle handle_;
};

class TFileStream : public THandleStream {
 public:
  // Fails with "Cannot open file "%s". %s" when the file cannot be opened in that mode: as
  // EFileInUse when another open of the file keeps this one out, else as EFOpenError.
  TFileStream(const std::string& fileName, std::uint16_t mode);

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

}  // namespace rtl
