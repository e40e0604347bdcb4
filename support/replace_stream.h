#pragma once
// A read-only view of a source stream in which one range, starting at `start` and as long as
// the replacement stream was when the view was made, shows the replacement's bytes instead.
// The size is the source's. Outside the range the source's own position follows the view's;
// inside it the replacement's does, from its offset 0 at `start`.

#include <cstdint>
#include <memory>

#include "rtl/stream.h"

namespace support {

// A stream either owned, and released with its holder, or borrowed from the caller.
class TStreamRef {
 public:
  static TStreamRef Owned(std::unique_ptr<rtl::TStream> stream) {
    rtl::TStream* raw = stream.get();
    return TStreamRef(std::move(stream), *raw);
  }
  static TStreamRef Borrowed(rtl::TStream& stream) { return TStreamRef(nullptr, stream); }

  rtl::TStream& operator*() const { return *stream_; }
  rtl::TStream* operator->() const { return stream_; }

 private:
  TStreamRef(std::unique_ptr<rtl::TStream> owned, rtl::TStream& stream) : owned_(std::move(owned)), stream_(&stream) {}

  std::unique_ptr<rtl::TStream> owned_;
  rtl::TStream* stream_;
};

class TKwReplaceStream : public rtl::TStream {
 public:
  // Starts at the source's current position and moves neither stream; the replacement is put
  // in place by the first seek or read that enters the range.
  TKwReplaceStream(TStreamRef source, TStreamRef replacement, std::int64_t start);

  std::int32_t Read(void* buffer, std::int32_t count) override;
  // Always refused: "Assertion failure (KwSysUtils, line 704)".
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  // -1, with the position unchanged, for a position before the start of the stream or one
  // the stream underneath cannot reach.
  std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override;
  std::int64_t Size() override;
  // Sizes the source; the replaced range stays where it is.
  void SetSize(std::int64_t newSize) override;

 private:
  std::int32_t ReadPart(rtl::TStream& stream, std::uint8_t* buffer, std::int64_t count);

  // Members go in reverse order: an owned source is released before an owned replacement.
  TStreamRef replacement_;
  TStreamRef source_;
  std::int64_t start_;
  std::int64_t end_;
  std::int64_t position_;
};

}  // namespace support
