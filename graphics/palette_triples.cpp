#include "graphics/palette_triples.h"

#include <array>
#include <cstring>

#include "support/os_error.h"

namespace graphics {

os::PaletteHandle PaletteFromTriples(const std::uint8_t* triples) {
  std::array<os::PaletteEntry, kPaletteTripleCount> entries;
  for (std::uint32_t i = 0; i < kPaletteTripleCount; ++i) {
    entries[i] = os::PaletteEntry{triples[i * 3], triples[i * 3 + 1], triples[i * 3 + 2], 0};
  }
  return support::CheckOSResult(os::CreatePaletteFromEntries(entries.data(), kPaletteTripleCount));
}

void TriplesFromPalette(os::PaletteHandle palette, std::uint8_t* triples) {
  std::memset(triples, 0, kPaletteTripleBytes);
  if (palette == 0) return;
  std::array<os::PaletteEntry, kPaletteTripleCount> entries;
  const std::uint32_t read = os::ReadPaletteEntries(palette, 0, kPaletteTripleCount, entries.data());
  for (std::uint32_t i = 0; i < read && i < kPaletteTripleCount; ++i) {
    triples[i * 3] = entries[i].red;
    triples[i * 3 + 1] = entries[i].green;
    triples[i * 3 + 2] = entries[i].blue;
  }
}

}  // namespace graphics
