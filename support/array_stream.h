#pragma once

#include "rtl/memory_stream.h"
#include "support/file_io.h"

namespace support {

// A memory stream whose storage is the caller's byte array. Every write that extends the
// stream resizes the array to exactly the new size, so afterwards the array holds precisely
// what was written. The caller must leave the array alone while the stream exists; the
// stream never frees or shortens it on destruction.
class TKwArrayStream : public rtl::TMemoryStream {
 public:
  explicit TKwArrayStream(TByteDynArray& array);
  ~TKwArrayStream() override;

 protected:
  std::uint8_t* Realloc(std::int32_t newCapacity) override;

 private:
  TByteDynArray* array_;
};

}  // namespace support
