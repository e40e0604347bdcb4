#include <windows.h>

#include "os/os.h"

namespace os {

// Committed pages come zero-filled on first touch, as on POSIX; Windows hands out large pages
// only to holders of a privilege that users do not have, so plain pages are used.
void* AllocatePages(std::size_t size) {
  if (size == 0) return nullptr;
  return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreePages(void* pages, std::size_t) {
  if (pages != nullptr) VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace os

namespace os {

void PrepareHeap() {}

}  // namespace os
