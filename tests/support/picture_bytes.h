#pragma once
// Picture records laid out by hand: a 12-byte header (data size, width, height), rows from the
// top without padding, and 256 triples of red, green, blue after 8-bit pixels.

#include <cstdint>

#include "file_bytes.h"

namespace testing_support {

// The 12-byte header alone, for records whose pixels and palette a test lays out itself.
Bytes RecordHeader(std::int32_t dataSize, std::int32_t width, std::int32_t height);
// Pixel (x, y) is palette index (x + 3y) mod 256; triple i is (i, 255 - i, 7i mod 256).
Bytes EightBitRecord(std::int32_t width, std::int32_t height);
// Pixel (x, y) is blue 10x + y, green 20y + 1, red x + y + 100 (mod 256).
Bytes TwentyFourBitRecord(std::int32_t width, std::int32_t height);

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};
// The colour the record shows at (x, y), 0 being the top row.
Rgb RecordPixel(const Bytes& record, std::int32_t x, std::int32_t y);

}  // namespace testing_support
