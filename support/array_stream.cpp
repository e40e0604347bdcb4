/*
 * Lends the caller's array to a memory stream as its storage, resizing it when the base class asks
 * for room.
 */
#include "support/array_stream.h"

namespace support {

TKwArrayStream::TKwArrayStream(TByteDynArray& array) : array_(&array) {
  SetPointer(array.data(), static_cast<std::int32_t>(array.size()));
}

TKwArrayStream::~TKwArrayStream() { array_ = nullptr; }

std::uint8_t* TKwArrayStream::Realloc(std::int32_t newCapacity) {
  array_->resize(static_cast<std::size_t>(newCapacity));
  // Resizing may move the elements, so the address is fetched afresh.
  return array_->data();
}

}  // namespace support
