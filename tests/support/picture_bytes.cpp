/*
 * Builds picture records with computable pixels and reads single pixels back as RGB. A record is a
 * 12-byte header of data size, width and height, followed by the pixels; the 8-bit form adds a
 * 768-byte palette at the end. RecordPixel tells the two forms apart by the data size alone.
 */
#include "picture_bytes.h"

namespace testing_support {

namespace {

void PutInt(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

std::int32_t GetInt(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(value);
}

// Extends the bare 12-byte header with zeros to the full record length, so callers can fill pixels
// by index.
Bytes Header(std::int32_t dataSize, std::int32_t width, std::int32_t height, std::size_t total) {
  Bytes record = RecordHeader(dataSize, width, height);
  record.resize(total, 0);
  return record;
}

}  // namespace

Bytes RecordHeader(std::int32_t dataSize, std::int32_t width, std::int32_t height) {
  Bytes header(12, 0);
  PutInt(header, 0, dataSize);
  PutInt(header, 4, width);
  PutInt(header, 8, height);
  return header;
}

Bytes EightBitRecord(std::int32_t width, std::int32_t height) {
  const std::int32_t size = width * height;
  Bytes record = Header(size, width, height, 12 + static_cast<std::size_t>(size) + 768);
  for (std::int32_t y = 0; y < height; ++y) {
    // Pixel (2, 1) gets index 2 + 3 = 5; larger sums wrap at 256.
    for (std::int32_t x = 0; x < width; ++x) record[12 + y * width + x] = static_cast<std::uint8_t>(x + 3 * y);
  }
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = 12 + static_cast<std::size_t>(size) + i * 3;
    // Palette entries are red, green, blue. Entry 5 is 5, 250, 35, and the third value wraps
    // modulo 256.
    record[at] = static_cast<std::uint8_t>(i);
    record[at + 1] = static_cast<std::uint8_t>(255 - i);
    record[at + 2] = static_cast<std::uint8_t>(7 * i);
  }
  return record;
}

Bytes TwentyFourBitRecord(std::int32_t width, std::int32_t height) {
  const std::int32_t size = width * height * 3;
  Bytes record = Header(size, width, height, 12 + static_cast<std::size_t>(size));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at = 12 + static_cast<std::size_t>((y * width + x) * 3);
      // Stored blue, green, red, the reverse of the palette. Pixel (1, 2) holds 12, 41, 103, which
      // RecordPixel returns as 103, 41, 12.
      record[at] = static_cast<std::uint8_t>(10 * x + y);
      record[at + 1] = static_cast<std::uint8_t>(20 * y + 1);
      record[at + 2] = static_cast<std::uint8_t>(x + y + 100);
    }
  }
  return record;
}

Rgb RecordPixel(const Bytes& record, std::int32_t x, std::int32_t y) {
  const std::int32_t size = GetInt(record, 0);
  const std::int32_t width = GetInt(record, 4);
  const std::int32_t height = GetInt(record, 8);
  // One byte per pixel means palette indices, anything else is taken as three bytes per pixel: a 2
  // by 2 picture has a data size of 4 or 12. The coordinates are not checked, so x and y must lie
  // inside the picture.
  if (size == width * height) {
    const std::size_t index = record[12 + static_cast<std::size_t>(y * width + x)];
    const std::size_t at = 12 + static_cast<std::size_t>(size) + index * 3;
    return {record[at], record[at + 1], record[at + 2]};
  }
  const std::size_t at = 12 + static_cast<std::size_t>((y * width + x) * 3);
  return {record[at + 2], record[at + 1], record[at]};
}

}  // namespace testing_support
