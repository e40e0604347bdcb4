#pragma once
// The 128-byte header that starts every PCX file. Two-byte fields are little-endian words.

#include <array>
#include <cstdint>
#include <span>

namespace graphics {

inline constexpr std::int32_t kPcxHeaderBytes = 128;
inline constexpr std::uint8_t kPcxManufacturer = 10;
inline constexpr std::uint32_t kPcxHeaderPaletteColours = 16;

struct PcxHeader {
  std::uint8_t manufacturer = kPcxManufacturer;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bitsPerPixel = 0;
  std::uint16_t xMin = 0;
  std::uint16_t yMin = 0;
  std::uint16_t xMax = 0;
  std::uint16_t yMax = 0;
  std::uint16_t horizontalResolution = 72;
  std::uint16_t verticalResolution = 72;
  std::array<std::uint8_t, kPcxHeaderPaletteColours * 3> palette{};
  std::uint8_t planes = 0;
  std::uint16_t bytesPerLine = 0;
  std::uint16_t paletteInfo = 1;

  // Xmax − Xmin + 1 and Ymax − Ymin + 1 as signed numbers: negative for an inverted window.
  std::int32_t Width() const { return std::int32_t{xMax} - std::int32_t{xMin} + 1; }
  std::int32_t Height() const { return std::int32_t{yMax} - std::int32_t{yMin} + 1; }
};

PcxHeader ParsePcxHeader(std::span<const std::uint8_t, kPcxHeaderBytes> bytes);
std::array<std::uint8_t, kPcxHeaderBytes> SerializePcxHeader(const PcxHeader& header);

}  // namespace graphics
