#pragma once

namespace rtl {
class TBitmap;
}

namespace graphics {

// Bytes a pixel of the bitmap takes in memory: 1 for 8 bits per pixel, 2 for 15 or 16, 3 for
// 24, 4 for 32. Any other format (1 or 4 bits per pixel, device-dependent, custom) is an
// assertion failure, "Assertion failure (KwGraphics, line 598)".
int BytesPerPixel(const rtl::TBitmap& bitmap);

}  // namespace graphics
