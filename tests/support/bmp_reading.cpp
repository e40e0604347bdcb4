/*
 * Decodes a BMP image into RGB pixels, top row first, whatever the row order in the file. File
 * bytes are fetched through Get, which checks the range and throws, so a truncated file ends in an
 * exception and not in a partial picture.
 */
#include "bmp_reading.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

std::uint32_t Get(const Bytes& bytes, std::size_t at, int count) {
  if (at + count > bytes.size()) throw std::runtime_error("BMP cut short");
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

}  // namespace

BmpPicture ReadBmp(const Bytes& file) {
  if (Get(file, 0, 2) != 0x4D42) throw std::runtime_error("not a BMP file");
  const std::uint32_t pixelsAt = Get(file, 10, 4);
  const std::uint32_t infoSize = Get(file, 14, 4);
  BmpPicture picture;
  picture.width = static_cast<std::int32_t>(Get(file, 18, 4));
  // The sign gives the row order: positive is stored bottom row first, negative top row first.
  const auto rawHeight = static_cast<std::int32_t>(Get(file, 22, 4));
  picture.height = std::abs(rawHeight);
  picture.bitsPerPixel = static_cast<int>(Get(file, 28, 2));
  if (Get(file, 30, 4) != 0) throw std::runtime_error("compressed BMP");
  if (picture.bitsPerPixel != 8 && picture.bitsPerPixel != 24) throw std::runtime_error("unexpected bit count");
  if (picture.bitsPerPixel == 8) {
    std::uint32_t used = Get(file, 46, 4);
    // Zero colours used stands for the full table of an 8-bit picture.
    if (used == 0) used = 256;
    for (std::uint32_t i = 0; i < used; ++i) {
      // The table follows the info header, whose length is read from the file because it may
      // exceed 40. Entries are blue, green, red and a spare byte, hence the reversed reads.
      const std::size_t at = 14 + infoSize + i * 4;
      picture.colourTable.push_back({static_cast<int>(Get(file, at + 2, 1)), static_cast<int>(Get(file, at + 1, 1)),
                                     static_cast<int>(Get(file, at, 1))});
    }
  }
  // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, and (9 + 3) / 4
  // * 4 = 12.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * picture.bitsPerPixel / 8 + 3) / 4 * 4;
  for (int y = 0; y < picture.height; ++y) {
    // With a height of 3 stored bottom-up, the top row y = 0 is stored row 2.
    const int stored = rawHeight > 0 ? picture.height - 1 - y : y;
    const std::size_t row = pixelsAt + static_cast<std::size_t>(stored) * stride;
    for (int x = 0; x < picture.width; ++x) {
      if (picture.bitsPerPixel == 8) {
        picture.pixels.push_back(picture.colourTable.at(Get(file, row + x, 1)));
      } else {
        const std::size_t at = row + static_cast<std::size_t>(x) * 3;
        picture.pixels.push_back({static_cast<int>(Get(file, at + 2, 1)), static_cast<int>(Get(file, at + 1, 1)),
                                  static_cast<int>(Get(file, at, 1))});
      }
    }
  }
  return picture;
}

}  // namespace testing_support
