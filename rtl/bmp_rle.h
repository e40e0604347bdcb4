#pragma once
// Run-length pixel data of 4 or 8 bits per pixel expanded into rows padded to 4 bytes.

#include <cstdint>
#include <span>

namespace rtl {

// Expands `data` into `area`, rows of `rowSize` bytes bottom-up as a BMP file stores them,
// which the caller has filled with index 0. The first row decoded is the bottom one, or the
// top one when `topDown`, and each end of line moves one row on in that direction.
//
// A run is cut only at the end of the area: one longer than the rest of its row goes on into
// the next row in memory, padding included. Absolute blocks are padded to an even number of
// bytes. Decoding stops at the end of bitmap, when fewer bytes remain than a command needs, and
// when the write position leaves the area in either direction. Nothing outside the area is
// written and nothing outside the data is read.
void ExpandBmpRle(std::span<const std::uint8_t> data, int bitsPerPixel, std::int64_t rowSize, bool topDown,
                  std::span<std::uint8_t> area);

// Run-length data can describe a whole image in two bytes, so its size says little about the
// image's. An image of up to 16 MiB is taken whatever its data, a larger one only up to 1024
// times its data: far beyond what encoders produce, but a huge header on a few bytes is
// refused before the image is allocated.
bool IsPlausibleRleImageSize(std::int64_t imageSize, std::int64_t dataSize);

}  // namespace rtl
