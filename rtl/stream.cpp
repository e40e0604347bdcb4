/*
 * Builds the shared stream operations on the Read, Write and Seek that descendants supply, turning
 * short transfers and missed positions into raised errors.
 */
#include "rtl/stream.h"

#include "rtl/exception.h"

namespace rtl {

std::int64_t TStream::Size() {
  // Remembered first, because the size is found by moving to the end.
  const std::int64_t position = Seek(0, SeekOrigin::Current);
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

// Resizing fails unless a descendant overrides this.
void TStream::SetSize(std::int64_t) { RaiseWriteError(); }

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
  if (count != 0 && Read(buffer, count) != count) RaiseReadError();
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
  if (count != 0 && Write(buffer, count) != count) RaiseWriteError();
}

void TStream::SeekExactly(std::int64_t position) {
  if (Seek(position, SeekOrigin::Beginning) != position) RaiseReadError();
}

}  // namespace rtl
