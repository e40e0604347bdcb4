#pragma once
// Writes PNG files through libspng: bit depth 8, no interlacing and no ancillary chunk, so that
// the same pixels always give the same bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace graphics {

// Colour type 3: one index a pixel, rows from the top without padding; the palette's colours,
// red, green, blue each, in their order (at most 256).
std::vector<std::uint8_t> IndexedPngFile(std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> indexes,
                                         std::span<const std::uint8_t> paletteTriples);

enum class ChannelOrder { RedGreenBlue, BlueGreenRed };

// Colour type 2 from pixels of three bytes in the order given, rows from the top without padding.
std::vector<std::uint8_t> RgbPngFile(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                     ChannelOrder order);

}  // namespace graphics
