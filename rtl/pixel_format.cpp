/*
 * Works out the memory sizes of bitmaps: bits per pixel, then padded bytes per row, then bytes per
 * image. Each step raises EInvalidGraphicOperation on input it cannot serve, so callers get a
 * usable number or an exception.
 */
#include "rtl/pixel_format.h"

#include <optional>

#include "rtl/checked_size.h"
#include "rtl/graphic_error.h"

namespace rtl {

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pfDevice:
    case pf32bit:
    case pfCustom: return 32;
  }
  // Reached only by a value that is not one of the enumerators, such as a bad cast.
  Raise<EInvalidGraphicOperation>("Invalid pixel format");
}

bool IsPaletteFormat(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

std::int64_t RowStride(std::int32_t width, TPixelFormat format) {
  if (width < 0) Raise<EInvalidGraphicOperation>("Invalid bitmap size");
  // Cannot overflow: at most 2^31 pixels of 32 bits.
  const std::int64_t bits = static_cast<std::int64_t>(width) * BitsPerPixel(format);
  // Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units, 12
  // bytes.
  return (bits + 31) / 32 * 4;
}

std::int32_t ImageSize(std::int64_t stride, std::int32_t height) {
  if (height < 0) Raise<EInvalidGraphicOperation>("Invalid bitmap size");
  const std::optional<std::int64_t> size = CheckedImageSize(stride, height);
  if (!size) Raise<EInvalidGraphicOperation>("Bitmap too large");
  return static_cast<std::int32_t>(*size);
}

}  // namespace rtl
