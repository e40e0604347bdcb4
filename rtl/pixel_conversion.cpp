/*
 * Reads and writes single pixels inside packed rows and builds row conversion on top of that.
 * ConvertRow picks one of two paths by the target: palette targets take indexes through ReadIndex
 * and WriteIndex, the others go through TColour by ReadColour and WriteColour. Nothing here knows
 * a row's length, so the caller must keep x and width within both rows.
 */
#include "rtl/pixel_conversion.h"

#include "rtl/graphic_error.h"

namespace rtl {

namespace {

// The platform widens 5 and 6 bits to 8 by repeating the high bits, so that full intensity
// stays full: 31 becomes 255, not 248.
std::uint8_t Expand5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
// Six bits fill up the same way with their top two: 63 becomes 252 | 3 = 255.
std::uint8_t Expand6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Low byte first, whatever the byte order of the machine; Write16 mirrors it.
unsigned Read16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

void Write16(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Gives 2, 3 or 4 for the colour layouts. For 1 and 4 bits it would give 0, so callers deal with
// palette formats first.
int BytesPerColour(TPixelFormat format) { return BitsPerPixel(format) / 8; }

}  // namespace

std::uint8_t ReadIndex(const std::uint8_t* row, std::int32_t x, TPixelFormat format) {
  switch (format) {
    // Pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
    case pf1bit: return (row[x / 8] >> (7 - x % 8)) & 0x1;
    case pf4bit: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
    case pf8bit: return row[x];
    default: Raise<EInvalidGraphicOperation>("Pixel format has no palette indexes");
  }
}

void WriteIndex(std::uint8_t* row, std::int32_t x, TPixelFormat format, std::uint8_t index) {
  const int bits = BitsPerPixel(format);
  if (!IsPaletteFormat(format)) Raise<EInvalidGraphicOperation>("Pixel format has no palette indexes");
  // Checked before the byte is touched: index 16 in a 4-bit row would otherwise set bits outside
  // its own half of the byte.
  if (bits < 8 && index >> bits != 0) Raise<EInvalidGraphicOperation>("Palette index does not fit the pixel format");
  if (bits == 8) {
    row[x] = index;
    return;
  }
  const int perByte = 8 / bits;
  // Counts the pixels to the right within the byte. For 4 bits, x = 2 gives (2 - 1 - 0) * 4 = 4
  // and mask 0xF0; for 1 bit, x = 10 gives 8 - 1 - 2 = 5 and mask 0x20.
  const int shift = (perByte - 1 - x % perByte) * bits;
  const unsigned mask = ((1u << bits) - 1) << shift;
  std::uint8_t& byte = row[x / perByte];
  // Clears only this pixel's bits, so the neighbours sharing the byte keep their values.
  byte = static_cast<std::uint8_t>((byte & ~mask) | (static_cast<unsigned>(index) << shift));
}

TColour ReadColour(const std::uint8_t* row, std::int32_t x, TPixelFormat format,
                   const std::vector<os::PaletteEntry>& palette) {
  if (IsPaletteFormat(format)) {
    const std::uint8_t index = ReadIndex(row, x, format);
    if (format == pf1bit && palette.empty()) {
      const std::uint8_t level = index == 0 ? 0 : 255;
      return {level, level, level};
    }
    if (index >= palette.size()) return {};
    return {palette[index].red, palette[index].green, palette[index].blue};
  }
  // Widened before multiplying, so a large x times up to 4 bytes cannot overflow 32 bits.
  const std::uint8_t* pixel = row + static_cast<std::int64_t>(x) * BytesPerColour(format);
  switch (format) {
    case pf15bit: {
      const unsigned v = Read16(pixel);
      return {Expand5((v >> 10) & 0x1F), Expand5((v >> 5) & 0x1F), Expand5(v & 0x1F)};
    }
    case pf16bit: {
      const unsigned v = Read16(pixel);
      return {Expand5((v >> 11) & 0x1F), Expand6((v >> 5) & 0x3F), Expand5(v & 0x1F)};
    }
    // 24- and 32-bit pixels lie in memory as blue, green, red; a fourth byte is ignored.
    default: return {pixel[2], pixel[1], pixel[0]};
  }
}

void WriteColour(std::uint8_t* row, std::int32_t x, TPixelFormat format, TColour colour) {
  if (IsPaletteFormat(format)) {
    Raise<EInvalidGraphicOperation>("Cannot convert true colour to a palette format");
  }
  std::uint8_t* pixel = row + static_cast<std::int64_t>(x) * BytesPerColour(format);
  switch (format) {
    // Each channel keeps its top 5 bits, so a round trip can shift a colour slightly: red 200 is
    // stored as 25 and reads back as 206.
    case pf15bit: Write16(pixel, (colour.red >> 3) << 10 | (colour.green >> 3) << 5 | colour.blue >> 3); return;
    case pf16bit: Write16(pixel, (colour.red >> 3) << 11 | (colour.green >> 2) << 5 | colour.blue >> 3); return;
    case pf24bit:
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
      return;
    default:
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
      // Sets the unused fourth byte too, so the target row holds no leftover bytes.
      pixel[3] = 0;
      return;
  }
}

void ConvertRow(const std::uint8_t* from, TPixelFormat fromFormat, std::uint8_t* to, TPixelFormat toFormat,
                std::int32_t width, const std::vector<os::PaletteEntry>& palette) {
  if (IsPaletteFormat(toFormat)) {
    if (!IsPaletteFormat(fromFormat)) Raise<EInvalidGraphicOperation>("Cannot convert true colour to a palette format");
    // The palette stays, so the same index is the same colour.
    for (std::int32_t x = 0; x < width; ++x) WriteIndex(to, x, toFormat, ReadIndex(from, x, fromFormat));
    return;
  }
  for (std::int32_t x = 0; x < width; ++x) WriteColour(to, x, toFormat, ReadColour(from, x, fromFormat, palette));
}

}  // namespace rtl
