/*
 * Maps a bitmap's pixel format to whole bytes per pixel; a format without a case of its own leaves
 * the switch and ends in the assertion.
 */
#include "graphics/bytes_per_pixel.h"

#include "rtl/bitmap.h"
#include "rtl/exception.h"

namespace graphics {

int BytesPerPixel(const rtl::TBitmap& bitmap) {
  switch (bitmap.PixelFormat()) {
    case rtl::pf8bit: return 1;
    case rtl::pf15bit:
    case rtl::pf16bit: return 2;
    case rtl::pf24bit: return 3;
    case rtl::pf32bit: return 4;
    default: break;
  }
  rtl::RaiseAssertion("Assertion failure", "KwGraphics", 598);
}

}  // namespace graphics
