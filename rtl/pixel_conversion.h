#pragma once
// Reading and writing single pixels of any layout as colours, for format changes.

#include <cstdint>
#include <vector>

#include "os/os.h"
#include "rtl/pixel_format.h"

namespace rtl {

struct TColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const TColour&) const = default;
};

// The palette index of pixel x of a 1-, 4- or 8-bit row; the leftmost pixel sits in the high bits.
std::uint8_t ReadIndex(const std::uint8_t* row, std::int32_t x, TPixelFormat format);
void WriteIndex(std::uint8_t* row, std::int32_t x, TPixelFormat format, std::uint8_t index);

// The colour of pixel x. Palette indexes the palette does not have are black, except that a
// 1-bit row without any palette is black and white.
TColour ReadColour(const std::uint8_t* row, std::int32_t x, TPixelFormat format,
                   const std::vector<os::PaletteEntry>& palette);
// Writes a colour into a true-colour row (15, 16, 24 or 32 bits, device-dependent, custom).
void WriteColour(std::uint8_t* row, std::int32_t x, TPixelFormat format, TColour colour);

// Copies width pixels from one row to another of a different layout, each to the same colour.
// Palette layouts pass indexes on; true colour never becomes palette indexes: that raises
// EInvalidGraphicOperation, as does an index the narrower palette layout cannot hold.
void ConvertRow(const std::uint8_t* from, TPixelFormat fromFormat, std::uint8_t* to, TPixelFormat toFormat,
                std::int32_t width, const std::vector<os::PaletteEntry>& palette);

}  // namespace rtl
