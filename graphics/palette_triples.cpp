/*
 * Converts between packed colour bytes and system palettes, through a temporary array of entries
 * in both directions.
 */
#include "graphics/palette_triples.h"

#include <algorithm>
#include <vector>

#include "support/os_error.h"

namespace graphics {

os::PaletteHandle PaletteFromTriples(std::span<const std::uint8_t> triples) {
  // The division drops an incomplete last triple: 770 bytes give 256 entries.
  const auto count = static_cast<std::uint32_t>(triples.size() / 3);
  std::vector<os::PaletteEntry> entries(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    entries[i] = os::PaletteEntry{triples[i * 3], triples[i * 3 + 1], triples[i * 3 + 2], 0};
  }
  return support::CheckOSResult(os::CreatePaletteFromEntries(entries.data(), count));
}

void TriplesFromPalette(os::PaletteHandle palette, std::span<std::uint8_t> triples) {
  // Clearing first covers the early return, entries the palette lacks and bytes after the last
  // whole triple.
  std::fill(triples.begin(), triples.end(), std::uint8_t{0});
  if (palette == 0) return;
  const auto count = static_cast<std::uint32_t>(triples.size() / 3);
  std::vector<os::PaletteEntry> entries(count);
  const std::uint32_t read = os::ReadPaletteEntries(palette, 0, count, entries.data());
  // Bounded by count too, so a larger returned number cannot index past the arrays.
  for (std::uint32_t i = 0; i < read && i < count; ++i) {
    triples[i * 3] = entries[i].red;
    triples[i * 3 + 1] = entries[i].green;
    triples[i * 3 + 2] = entries[i].blue;
  }
}

}  // namespace graphics
