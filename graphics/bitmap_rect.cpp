#include "graphics/bitmap_rect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "graphics/bytes_per_pixel.h"
#include "rtl/checked_size.h"
#include "rtl/exception.h"

namespace graphics {

namespace {

// The overlap of the rectangle with the bitmap, as bitmap rows and byte offsets.
struct TRowRun {
  std::int32_t top = 0;
  std::int32_t bottom = 0;        // exclusive
  std::int64_t bitmapColumn = 0;  // bytes from the start of a bitmap row
  std::int64_t bufferStart = 0;   // bytes from the buffer's start to the run's first byte
  std::int64_t bufferStride = 0;  // bytes of a buffer row
  std::int64_t count = 0;         // bytes moved per row

  std::int64_t BufferOffset(std::int32_t y) const { return bufferStart + (y - top) * bufferStride; }
};

std::int64_t Checked(std::optional<std::int64_t> value) {
  if (!value) rtl::RaiseRangeError();
  return *value;
}

std::optional<TRowRun> Overlap(const rtl::TBitmap& bitmap, const rtl::TRect& rect, std::size_t bufferSize) {
  const std::int32_t width = bitmap.Width();
  const std::int32_t height = bitmap.Height();
  if (width == 0 || height == 0 || rect.left >= width || rect.top >= height || rect.right <= 0 || rect.bottom <= 0) {
    return std::nullopt;
  }
  const std::int64_t p = BytesPerPixel(bitmap);
  // Cannot overflow: the difference of two 32-bit values times at most 4.
  const std::int64_t stride = (static_cast<std::int64_t>(rect.right) - rect.left) * p;

  TRowRun run;
  run.bufferStride = stride;
  std::int64_t top = rect.top;
  std::int64_t left = rect.left;
  std::int64_t skippedRows = 0;
  std::int64_t skippedPixels = 0;
  if (top < 0) {
    skippedRows = -top;
    top = 0;
  }
  if (left < 0) {
    skippedPixels = -left;
    left = 0;
  }
  const std::int64_t right = std::min<std::int64_t>(rect.right, width);
  const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, height);
  run.count = (right - left) * p;
  // An inverted rectangle moves nothing, as a block move of a negative count does.
  if (run.count <= 0 || bottom <= top) return std::nullopt;

  run.top = static_cast<std::int32_t>(top);
  run.bottom = static_cast<std::int32_t>(bottom);
  run.bitmapColumn = left * p;
  run.bufferStart = Checked(rtl::CheckedAdd(Checked(rtl::CheckedMul(skippedRows, stride)), skippedPixels * p));
  // The last byte touched must have an offset too; every row before it lies below.
  const std::int64_t lastRow = Checked(rtl::CheckedMul(bottom - 1 - top, stride));
  const std::int64_t end = Checked(rtl::CheckedAdd(Checked(rtl::CheckedAdd(run.bufferStart, lastRow)), run.count));
  if (static_cast<std::uint64_t>(end) > bufferSize) rtl::RaiseRangeError();
  return run;
}

}  // namespace

void CopyBitmapToBuffer(std::span<std::uint8_t> buffer, const rtl::TBitmap& bitmap, const rtl::TRect& rect) {
  const std::optional<TRowRun> run = Overlap(bitmap, rect, buffer.size());
  if (!run) return;
  std::uint8_t* const bytes = buffer.data();
  for (std::int32_t y = run->top; y < run->bottom; ++y) {
    std::memcpy(bytes + run->BufferOffset(y), bitmap.ScanLine(y) + run->bitmapColumn,
                static_cast<std::size_t>(run->count));
  }
}

void CopyBufferToBitmap(std::span<const std::uint8_t> buffer, rtl::TBitmap& bitmap, const rtl::TRect& rect) {
  const std::optional<TRowRun> run = Overlap(bitmap, rect, buffer.size());
  if (!run) return;
  const std::uint8_t* const bytes = buffer.data();
  for (std::int32_t y = run->top; y < run->bottom; ++y) {
    std::memcpy(bitmap.ScanLine(y) + run->bitmapColumn, bytes + run->BufferOffset(y),
                static_cast<std::size_t>(run->count));
  }
}

}  // namespace graphics
