#pragma once
// BMP files laid out by hand for tests: a 14-byte file header and a 40-byte info header
// written from the fields given, then whatever follows them verbatim.

#include <cstdint>
#include <optional>

#include "file_bytes.h"

namespace testing_support {

struct BmpFields {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 8;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::uint32_t infoSize = 40;
  std::optional<std::uint32_t> fileSize = std::nullopt;  // default: the length of the whole file
  std::optional<std::uint32_t> offBits = std::nullopt;   // default: 54 + the length of `table`
};

inline void PutLe(Bytes& bytes, std::size_t at, std::uint32_t value, int width = 4) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t GetLe32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

// `table` is what lies between the headers and bfOffBits (masks, colour table, or the rest of
// a longer info header); `pixels` the pixel data after it.
inline Bytes BmpFile(const BmpFields& fields, const Bytes& table, const Bytes& pixels) {
  Bytes file(54, 0);
  file[0] = 'B';
  file[1] = 'M';
  file.insert(file.end(), table.begin(), table.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  PutLe(file, 2, fields.fileSize.value_or(static_cast<std::uint32_t>(file.size())));
  PutLe(file, 10, fields.offBits.value_or(static_cast<std::uint32_t>(54 + table.size())));
  PutLe(file, 14, fields.infoSize);
  PutLe(file, 18, static_cast<std::uint32_t>(fields.width));
  PutLe(file, 22, static_cast<std::uint32_t>(fields.height));
  PutLe(file, 26, 1, 2);
  PutLe(file, 28, fields.bitCount, 2);
  PutLe(file, 30, fields.compression);
  PutLe(file, 34, fields.sizeImage);
  return file;
}

// `count` colour-table entries (blue, green, red, 0); entry i is blue i, green 2i + 1, red 255 - i.
inline Bytes ColourTable(int count) {
  Bytes table;
  for (int i = 0; i < count; ++i) {
    table.push_back(static_cast<std::uint8_t>(i));
    table.push_back(static_cast<std::uint8_t>(2 * i + 1));
    table.push_back(static_cast<std::uint8_t>(255 - i));
    table.push_back(0);
  }
  return table;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace testing_support
