#include "support/replace_stream.h"

#include <algorithm>

#include "rtl/checked_size.h"
#include "rtl/exception.h"

namespace support {

TKwReplaceStream::TKwReplaceStream(TStreamRef source, TStreamRef replacement, std::int64_t start)
    : replacement_(std::move(replacement)),
      source_(std::move(source)),
      start_(start),
      end_(start + replacement_->Size()),
      position_(source_->Position()) {}

std::int32_t TKwReplaceStream::ReadPart(rtl::TStream& stream, std::uint8_t* buffer, std::int64_t count) {
  const std::int32_t read = std::max(stream.Read(buffer, static_cast<std::int32_t>(count)), 0);
  position_ += read;
  return read;
}

// A short read of either stream ends the request: the position then stops short of the next
// part, so the conditions below skip it.
std::int32_t TKwReplaceStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t left = count;
  if (position_ < start_) {
    const std::int32_t read = ReadPart(*source_, out, std::min<std::int64_t>(left, start_ - position_));
    out += read;
    left -= read;
    if (position_ == start_) replacement_->Seek(0, rtl::SeekOrigin::Beginning);
  }
  if (left > 0 && position_ >= start_ && position_ < end_) {
    const std::int32_t read = ReadPart(*replacement_, out, std::min<std::int64_t>(left, end_ - position_));
    out += read;
    left -= read;
    if (position_ == end_) source_->Seek(position_, rtl::SeekOrigin::Beginning);
  }
  if (left > 0 && position_ >= end_) left -= ReadPart(*source_, out, left);
  return count - left;
}

std::int32_t TKwReplaceStream::Write(const void*, std::int32_t) {
  rtl::RaiseAssertion("Assertion failure", "KwSysUtils", 704);
}

std::int64_t TKwReplaceStream::Seek(std::int64_t offset, rtl::SeekOrigin origin) {
  std::int64_t target = -1;
  switch (origin) {
    case rtl::SeekOrigin::Beginning: target = offset; break;
    case rtl::SeekOrigin::Current: target = rtl::CheckedAdd(position_, offset).value_or(-1); break;
    // From the source's size rather than by seeking it, so that a refused seek leaves it in place.
    case rtl::SeekOrigin::End: target = rtl::CheckedAdd(source_->Size(), offset).value_or(-1); break;
  }
  // Taking a position the streams underneath did not reach would read from the wrong place.
  if (target < 0) return -1;
  if (target >= start_ && target < end_) {
    if (replacement_->Seek(target - start_, rtl::SeekOrigin::Beginning) != target - start_) return -1;
  } else if (source_->Seek(target, rtl::SeekOrigin::Beginning) != target) {
    return -1;
  }
  position_ = target;
  return position_;
}

std::int64_t TKwReplaceStream::Size() { return source_->Size(); }

void TKwReplaceStream::SetSize(std::int64_t newSize) { source_->SetSize(newSize); }

}  // namespace support
