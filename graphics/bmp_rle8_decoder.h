#pragma once

#include <cstdint>
#include <span>

namespace graphics {

// Decodes 8-bit run-length data into a pixel area of rows of rowSize bytes laid out bottom-up,
// as an uncompressed BMP file holds them; pixels no run reaches keep their value. A bottom-up
// file decodes from memory row 0 upward, a top-down one from the last memory row downward.
// Runs are not cut at the end of their row, only at the end of the area. Decoding stops at
// the end-of-bitmap code, at a delta without its two bytes, when fewer than two bytes remain,
// and when the write position leaves the area; nothing is ever written outside it.
void DecodeBmpRle8(std::span<const std::uint8_t> data, std::span<std::uint8_t> pixels, std::int64_t rowSize,
                   bool topDown);

}  // namespace graphics
