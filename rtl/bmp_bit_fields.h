#pragma once
// Pixels of 16 or 32 bits whose channels lie where masks say, and what bitmap they become.

#include <cstdint>

#include "rtl/pixel_format.h"

namespace rtl {

struct TBitFields {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;
  bool operator==(const TBitFields&) const = default;
};

// The masks of a file that gives none: 5-5-5 for 16 bits, 8-8-8 for 32.
TBitFields DefaultBitFields(int bitCount);

// Raises EInvalidGraphic for a mask that is not a single run of bits or that reaches past the
// pixel's bits. A mask of 0 is a channel that is always 0.
void CheckBitFields(const TBitFields& masks, int bitCount);

struct TBitFieldsTarget {
  TPixelFormat format = pf24bit;
  bool copiedAsIs = false;  // the file's rows are already in the bitmap's layout
};

// 5-6-5 and 5-5-5 pixels and 8-8-8 ones in 32 bits are kept as they are; other 16-bit masks
// become 24-bit pixels and other 32-bit masks 32-bit pixels with alpha in the fourth byte.
TBitFieldsTarget BitFieldsTarget(const TBitFields& masks, int bitCount);

// Unpacks `width` pixels of 16 or 32 bits into a 24- or 32-bit row. Channels of fewer than 8
// bits are widened by repeating their bits, so that full intensity stays full.
void UnpackBitFieldsRow(const std::uint8_t* from, int bitCount, const TBitFields& masks, std::int32_t width,
                        std::uint8_t* to, TPixelFormat toFormat);

}  // namespace rtl
