#pragma once
// Pixels moved between a packed buffer and a rectangle of a bitmap, one block move per row.
//
// The buffer holds the rectangle's rows one after another, top row first, each
// (right - left) x BytesPerPixel(bitmap) bytes with no gaps. The rectangle is left, top,
// right, bottom in pixels, right and bottom exclusive; it may reach outside the bitmap. Only
// its overlap with the bitmap is moved: the buffer keeps the layout of the whole rectangle,
// and its bytes for the parts outside are neither read nor written. Row y of the bitmap is
// the row its ScanLine gives, whether the bitmap keeps its rows bottom-up or top-down.
//
// A bitmap whose pixels are not whole bytes reaching a copy with any overlap is an assertion
// failure (BytesPerPixel). A rectangle whose buffer offsets do not fit in 64 bits, or reach
// past the end of the buffer, raises ERangeError before anything is moved.

#include <cstdint>
#include <span>

#include "rtl/bitmap.h"

namespace graphics {

void CopyBitmapToBuffer(std::span<std::uint8_t> buffer, const rtl::TBitmap& bitmap, const rtl::TRect& rect);
void CopyBufferToBitmap(std::span<const std::uint8_t> buffer, rtl::TBitmap& bitmap, const rtl::TRect& rect);

}  // namespace graphics
