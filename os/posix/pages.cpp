#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "os/os.h"

namespace os {

namespace {

// Transparent huge pages come only for whole, aligned 2 MiB ranges.
constexpr std::size_t kLargePage = 2 * 1024 * 1024;

std::size_t WholePages(std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

}  // namespace

// The mapping is over-allocated by one large page so that the buffer can start on a large
// page boundary; FreePages finds the mapping again from the buffer's address.
void* AllocatePages(std::size_t size) {
  if (size == 0 || size > SIZE_MAX / 2) return nullptr;
  const std::size_t length = WholePages(size);
  const std::size_t mapped = length + kLargePage;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned != start) munmap(mapping, aligned - start);
  const std::size_t tail = mapped - (aligned - start) - length;
  if (tail != 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreePages(void* pages, std::size_t size) {
  if (pages != nullptr) munmap(pages, size);
}

// Blocks up to 32 MiB come from the heap, which grows 64 MiB at a time and is not shrunk.
// The first growth happens here and is advised for large pages; the heap up to the first
// large page that nothing has touched yet is taken up by a block that is never used, so that
// the blocks of the run lie in large pages. (A large page cannot replace small ones already
// there.) Bigger buffers are pages of their own (AllocatePages). All of it is advice: where a
// step fails, the heap works as before.
void PrepareHeap() {
#if defined(M_MMAP_THRESHOLD) && defined(MADV_HUGEPAGE)
  constexpr int kHeapBlocksUpTo = 32 * 1024 * 1024;
  constexpr int kHeapGrowth = 64 * 1024 * 1024;
  constexpr std::size_t kProbe = 256 * 1024;
  constexpr std::size_t kChunkHeader = 2 * sizeof(std::size_t);
  mallopt(M_MMAP_THRESHOLD, kHeapBlocksUpTo);
  mallopt(M_TRIM_THRESHOLD, 2 * kHeapBlocksUpTo);
  mallopt(M_TOP_PAD, kHeapGrowth);
  // More than the fresh heap has left, so that it grows now; where it lands is where the
  // free end of the heap starts. Volatile, so that the pair is not optimised away.
  void* volatile probe = malloc(kProbe);
  if (probe == nullptr) return;
  const auto freeStart = reinterpret_cast<std::uintptr_t>(probe);
  free(probe);
  const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t start = (freeStart + kProbe + kChunkHeader + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = heapEnd & ~(kLargePage - 1);
  if (heapEnd < freeStart || end <= start + kLargePage) return;
  if (madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) return;
  [[maybe_unused]] static void* volatile skipped = nullptr;  // held for the whole run
  skipped = malloc(start - freeStart - kChunkHeader);
#endif
}

}  // namespace os
