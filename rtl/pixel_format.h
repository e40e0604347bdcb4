#pragma once
// How a bitmap lays its pixels out in memory.

#include <cstdint>

namespace rtl {

// Device-dependent and custom bitmaps have no layout of their own here: they keep 32 bits per
// pixel in memory, as a true-colour display would.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

int BitsPerPixel(TPixelFormat format);
// 1, 4 and 8 bits per pixel hold palette indexes; the others hold colours.
bool IsPaletteFormat(TPixelFormat format);

// Bytes of a row of `width` pixels, filled up to a multiple of 4. Raises
// EInvalidGraphicOperation for a negative width.
std::int64_t RowStride(std::int32_t width, TPixelFormat format);

// Bytes of an image of `height` rows of `stride` bytes. Raises EInvalidGraphicOperation for a
// negative height or an image past 2 GiB, which no BMP file could carry.
std::int32_t ImageSize(std::int64_t stride, std::int32_t height);

}  // namespace rtl
