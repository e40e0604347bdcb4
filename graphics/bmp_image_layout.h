#pragma once
// Where the rows of uncompressed BMP pixel data lie: each row is biBitCount x biWidth bits
// padded to 4 bytes, and the image is |biHeight| such rows.

#include <cstdint>

namespace graphics {

struct TBmpImageLayout {
  std::int64_t rowSize = 0;
  std::int64_t rowCount = 0;
  std::int64_t imageSize = 0;
};

// "Bitmap image is not valid" for a width of 0 or less, and for an image larger than any
// bitmap or memory stream can hold (2 GiB).
TBmpImageLayout BmpImageLayout(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

}  // namespace graphics
