#pragma once
// Palettes as 256 triples of red, green and blue bytes, the form a picture record keeps them
// in, converted to and from the platform's palettes.

#include <cstdint>

#include "os/os.h"

namespace graphics {

inline constexpr std::uint32_t kPaletteTripleCount = 256;
inline constexpr std::uint32_t kPaletteTripleBytes = kPaletteTripleCount * 3;

// A new palette of 256 entries from 768 bytes of triples, each entry's flags 0. The handle is
// the caller's until handed to a bitmap. A palette the system refuses raises EOSError.
os::PaletteHandle PaletteFromTriples(const std::uint8_t* triples);

// Writes entries 0 to 255 of the palette as 768 bytes of triples; the flags are dropped.
// Entries the palette does not have, or all of them for a handle of 0, are (0, 0, 0).
void TriplesFromPalette(os::PaletteHandle palette, std::uint8_t* triples);

}  // namespace graphics
