#include "tests/unit/largest_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace largest_allocation {

namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};

}  // namespace

Watch::Watch() {
  largest = 0;
  watching = true;
}

Watch::~Watch() { watching = false; }

std::size_t Watch::Largest() const { return largest; }

}  // namespace largest_allocation

// The test program's own allocation functions: the standard ones, which also note the size.
// Every form that pairs with the replaced delete is replaced too, so that a sanitizer's own
// forms (the nothrow one std::stable_sort uses, the array ones) never meet it.
namespace {

void* Allocate(std::size_t size) noexcept {
  if (largest_allocation::watching) {
    std::size_t seen = largest_allocation::largest;
    while (size > seen && !largest_allocation::largest.compare_exchange_weak(seen, size)) {
    }
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
