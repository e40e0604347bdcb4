/*
 * Works out row size, row count and total bytes from width, height and bit depth, refusing totals
 * above 2147483647.
 */
#include "graphics/bmp_image_layout.h"

#include <limits>

#include "graphics/bmp_header_block.h"
#include "rtl/bmp_header.h"
#include "rtl/graphic_error.h"
#include "rtl/checked_size.h"

namespace graphics {

TBmpImageLayout BmpImageLayout(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
  if (width <= 0) rtl::RaiseInvalidBitmap();
  TBmpImageLayout layout;
  layout.rowSize = rtl::BmpRowSize(width, bitCount);
  // Widened before negating, as -2147483648 has no positive 32-bit counterpart; a height of 0
  // gives an empty image.
  layout.rowCount = height < 0 ? -std::int64_t{height} : std::int64_t{height};
  const auto imageSize = rtl::CheckedMul(layout.rowSize, layout.rowCount);
  if (!imageSize || *imageSize > std::numeric_limits<std::int32_t>::max()) rtl::RaiseInvalidBitmap();
  layout.imageSize = *imageSize;
  return layout;
}

}  // namespace graphics
