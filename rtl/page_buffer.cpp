/*
 * Backs a byte buffer with either heap memory or system pages, chosen once from the capacity at
 * construction. The pages_ flag records that choice and moves along with the pointer, so Release
 * can hand the memory back to the allocator it came from. A moved-from buffer is left empty, and
 * destroying it frees nothing.
 */
#include "rtl/page_buffer.h"

#include <new>
#include <utility>

#include "os/os.h"
#include "rtl/exception.h"

namespace rtl {

namespace {

// Below this the heap serves faster than fresh pages.
constexpr std::size_t kPagesFrom = 1024 * 1024;

}  // namespace

TPageBuffer::TPageBuffer(std::size_t capacity) : size_(capacity), capacity_(capacity) {
  if (capacity == 0) return;
  if (capacity >= kPagesFrom) {
    data_ = static_cast<std::uint8_t*>(os::AllocatePages(capacity));
    pages_ = true;
  } else {
    // The nothrow form gives null instead of throwing std::bad_alloc, so one check below serves
    // both branches.
    data_ = new (std::nothrow) std::uint8_t[capacity];
  }
  if (data_ == nullptr) RaiseOutOfMemory();
}

TPageBuffer::~TPageBuffer() { Release(); }

TPageBuffer::TPageBuffer(TPageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      pages_(std::exchange(other.pages_, false)) {}

TPageBuffer& TPageBuffer::operator=(TPageBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    pages_ = std::exchange(other.pages_, false);
  }
  return *this;
}

void TPageBuffer::Shrink(std::size_t size) {
  if (size < size_) size_ = size;
}

void TPageBuffer::Release() {
  if (pages_) {
    // Needs the capacity, not the size, as Shrink may have lowered size_ since the allocation.
    os::FreePages(data_, capacity_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
}

}  // namespace rtl
