#include "graphics/bmp_image_layout.h"

#include <limits>

#include "graphics/bmp_header_block.h"
#include "support/checked_math.h"

namespace graphics {

TBmpImageLayout BmpImageLayout(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
  if (width <= 0) RaiseInvalidBitmap();
  TBmpImageLayout layout;
  // At most 65535 x (2^31 - 1) bits: no 64-bit overflow before the product with the height.
  layout.rowSize = ((std::int64_t{bitCount} * width + 31) & ~std::int64_t{31}) / 8;
  layout.rowCount = height < 0 ? -std::int64_t{height} : std::int64_t{height};
  const auto imageSize = support::CheckedMul(layout.rowSize, layout.rowCount);
  if (!imageSize || *imageSize > std::numeric_limits<std::int32_t>::max()) RaiseInvalidBitmap();
  layout.imageSize = *imageSize;
  return layout;
}

}  // namespace graphics
