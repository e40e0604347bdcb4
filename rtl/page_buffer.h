#pragma once
// A byte buffer for whole files and whole compressed entries. Unlike a vector it is not
// zero-filled up front: its bytes are written once, by the read or the compression that
// fills it. Large ones come straight from the system's pages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace rtl {

class TPageBuffer {
 public:
  TPageBuffer() = default;
  // Room for capacity bytes, of undefined value; the size starts at the capacity.
  explicit TPageBuffer(std::size_t capacity);
  ~TPageBuffer();
  TPageBuffer(TPageBuffer&& other) noexcept;
  TPageBuffer& operator=(TPageBuffer&& other) noexcept;
  TPageBuffer(const TPageBuffer&) = delete;
  TPageBuffer& operator=(const TPageBuffer&) = delete;

  std::uint8_t* Data() { return data_; }
  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  // Keeps the first bytes only; the capacity stays.
  void Shrink(std::size_t size);
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  void Release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool pages_ = false;  // from the system's pages, not from the heap
};

}  // namespace rtl
