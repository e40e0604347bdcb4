/*
 * Keeps a stream in one block of memory, with size_ as the end of the data and capacity_ as the
 * room set aside. Write grows the block through SetCapacity when needed, and SetSize makes the
 * capacity equal to the new size.
 */
#include "rtl/memory_stream.h"

#include <cstring>

#include "rtl/checked_size.h"
#include "rtl/exception.h"

namespace rtl {

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  // Seek accepts any position, even a negative one or one past the end, so the check is made here.
  if (position_ < 0 || count <= 0 || position_ >= size_) return 0;
  const std::int64_t available = size_ - position_;
  const auto moved = static_cast<std::int32_t>(available < count ? available : count);
  std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(moved));
  position_ += moved;
  return moved;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  // Summed in 64 bits, so the limit check sees the true end.
  const std::int64_t end = position_ + count;
  if (end <= 0 || end > kMaxImageSize) return 0;
  if (end > size_) {
    if (end > capacity_) SetCapacity(static_cast<std::int32_t>(end));
    size_ = static_cast<std::int32_t>(end);
  }
  std::memcpy(memory_ + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Beginning: position_ = offset; break;
    case SeekOrigin::Current: position_ += offset; break;
    case SeekOrigin::End: position_ = size_ + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0 || newSize > kMaxImageSize) RaiseRangeError();
  const std::int64_t oldPosition = position_;
  SetCapacity(static_cast<std::int32_t>(newSize));
  size_ = static_cast<std::int32_t>(newSize);
  // Runs after size_ is updated because Seek counts from it: position 10 cut to size 4 becomes 4.
  if (oldPosition > newSize) Seek(0, SeekOrigin::End);
}

std::uint8_t* TMemoryStream::Realloc(std::int32_t newCapacity) {
  ownStorage_.resize(static_cast<std::size_t>(newCapacity));
  return ownStorage_.data();
}

void TMemoryStream::SetPointer(std::uint8_t* memory, std::int32_t size) {
  memory_ = memory;
  size_ = size;
}

void TMemoryStream::SetCapacity(std::int32_t newCapacity) {
  // Taken afresh each time, as resizing can move the storage.
  memory_ = Realloc(newCapacity);
  capacity_ = newCapacity;
}

}  // namespace rtl
