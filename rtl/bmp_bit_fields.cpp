/*
 * Turns 16- and 32-bit pixels with channels under given masks into the blue, green, red byte order
 * of bitmap rows. Masks come from DefaultBitFields or from the file, and the latter must pass
 * CheckBitFields first, because Channel's shifts give a proper value only for an unbroken run of
 * bits. BitFieldsTarget then picks the format and tells whether UnpackBitFieldsRow is needed at
 * all.
 */
#include "rtl/bmp_bit_fields.h"

#include <bit>

#include "rtl/graphic_error.h"

namespace rtl {

namespace {

constexpr TBitFields k555{0x7C00, 0x03E0, 0x001F, 0};
constexpr TBitFields k565{0xF800, 0x07E0, 0x001F, 0};
constexpr TBitFields k888{0x00FF0000, 0x0000FF00, 0x000000FF, 0};

// Alpha is left out, so an alpha mask does not stop rows from being copied as they are.
bool SameColourMasks(const TBitFields& a, const TBitFields& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool IsSingleRun(std::uint32_t mask) {
  if (mask == 0) return true;
  const std::uint32_t shifted = mask >> std::countr_zero(mask);
  // 0x07E0 shifts down to 0x3F, and 0x3F & 0x40 is 0; 0x0500 shifts to 5, and 5 & 6 is not. A full
  // 32-bit mask wraps to 0 and passes.
  return (shifted & (shifted + 1)) == 0;
}

// A channel's value scaled to 8 bits.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int bits = std::popcount(mask);
  const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  std::uint32_t repeated = 0;
  int filled = 0;
  // The 5-bit value 10001 is repeated to 1000110001, and dropping the 2 surplus bits gives
  // 10001100, or 140.
  for (; filled < 8; filled += bits) repeated = (repeated << bits) | value;
  return static_cast<std::uint8_t>(repeated >> (filled - 8));
}

std::uint32_t ReadPixel(const std::uint8_t* from, int bitCount, std::int32_t x) {
  if (bitCount == 16) {
    const std::uint8_t* p = from + static_cast<std::int64_t>(x) * 2;
    return p[0] | p[1] << 8;
  }
  const std::uint8_t* p = from + static_cast<std::int64_t>(x) * 4;
  // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

TBitFields DefaultBitFields(int bitCount) { return bitCount == 16 ? k555 : k888; }

void CheckBitFields(const TBitFields& masks, int bitCount) {
  const std::uint32_t pixelBits = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  for (const std::uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha}) {
    if (!IsSingleRun(mask) || (mask & ~pixelBits) != 0) RaiseInvalidBitmap();
  }
}

TBitFieldsTarget BitFieldsTarget(const TBitFields& masks, int bitCount) {
  if (bitCount == 16) {
    if (SameColourMasks(masks, k555)) return {pf15bit, true};
    if (SameColourMasks(masks, k565)) return {pf16bit, true};
    // Masks such as 4-4-4-4 end here, and their alpha is dropped, as a 24-bit pixel has no fourth
    // byte.
    return {pf24bit, false};
  }
  return {pf32bit, SameColourMasks(masks, k888)};
}

void UnpackBitFieldsRow(const std::uint8_t* from, int bitCount, const TBitFields& masks, std::int32_t width,
                        std::uint8_t* to, TPixelFormat toFormat) {
  const int bytesPerPixel = toFormat == pf24bit ? 3 : 4;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint32_t pixel = ReadPixel(from, bitCount, x);
    std::uint8_t* out = to + static_cast<std::int64_t>(x) * bytesPerPixel;
    out[0] = Channel(pixel, masks.blue);
    out[1] = Channel(pixel, masks.green);
    out[2] = Channel(pixel, masks.red);
    if (bytesPerPixel == 4) out[3] = Channel(pixel, masks.alpha);
  }
}

}  // namespace rtl
