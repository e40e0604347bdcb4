#pragma once

#include <cstdint>
#include <vector>

#include "rtl/stream.h"

namespace rtl {

// A stream over a block of memory that grows on demand. Descendants may supply the storage
// by overriding Realloc.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return size_; }
  void SetSize(std::int64_t newSize) override;

  std::uint8_t* Memory() const { return memory_; }
  std::int32_t Capacity() const { return capacity_; }

 protected:
  // Returns storage of at least newCapacity bytes holding the current contents.
  virtual std::uint8_t* Realloc(std::int32_t newCapacity);
  void SetPointer(std::uint8_t* memory, std::int32_t size);

 private:
  void SetCapacity(std::int32_t newCapacity);

  std::uint8_t* memory_ = nullptr;
  std::int32_t size_ = 0;
  std::int64_t position_ = 0;
  std::int32_t capacity_ = 0;
  std::vector<std::uint8_t> ownStorage_;
};

}  // namespace rtl
