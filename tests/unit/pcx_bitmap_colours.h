#pragma once
// The colour of every pixel of a bitmap, as an independent decoder reports them.

#include <vector>

#include "rtl/bitmap.h"
#include "rtl/palette.h"
#include "rtl/pixel_conversion.h"

namespace testing_support {

// Red, green, blue per pixel, top row first.
inline std::vector<int> BitmapColours(const rtl::TBitmap& bitmap) {
  const std::vector<os::PaletteEntry> palette = rtl::PaletteEntriesOf(bitmap.Palette());
  std::vector<int> rgb;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      const rtl::TColour c = rtl::ReadColour(bitmap.ScanLine(y), x, bitmap.PixelFormat(), palette);
      rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
  }
  return rgb;
}

}  // namespace testing_support
