/* The work the picture route cannot avoid on a 24-bit BMP, and nothing else: read the file in
 * one read(), deflate its pixels at level 6 in one call and write the result. Its buffers are
 * advised for 2 MiB pages as the tool's are, so that both pay the same page faults. A floor to
 * measure the tool against, never a tool.
 *   picture BMP OUT */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

enum { kLargePage = 2 * 1024 * 1024 };

static unsigned char* large_pages(size_t size) {
  const size_t length = (size + kLargePage - 1) / kLargePage * kLargePage;
  unsigned char* pages = aligned_alloc(kLargePage, length);
  if (pages != NULL) madvise(pages, length, MADV_HUGEPAGE);
  return pages;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int input = open(argv[1], O_RDONLY);
  struct stat inputStat;
  if (input < 0 || fstat(input, &inputStat) != 0) return 1;
  const size_t size = (size_t)inputStat.st_size;
  unsigned char* file = large_pages(size);
  if (file == NULL || size < 54 || read(input, file, size) != (ssize_t)size) return 1;
  close(input);

  const uint32_t pixelsAt = file[10] | file[11] << 8 | file[12] << 16 | (uint32_t)file[13] << 24;
  if (pixelsAt > size) return 1;
  uLongf packedSize = compressBound(size - pixelsAt);
  unsigned char* packed = large_pages(packedSize);
  if (packed == NULL || compress2(packed, &packedSize, file + pixelsAt, size - pixelsAt, 6) != Z_OK) return 1;

  const int output = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output < 0 || write(output, packed, packedSize) != (ssize_t)packedSize) return 1;
  return close(output) == 0 ? 0 : 1;
}
