#pragma once
// Palettes as red, green and blue byte triples, the form picture records and PCX files keep
// them in, converted to and from the platform's palettes.

#include <cstdint>
#include <span>

#include "os/os.h"

namespace graphics {

inline constexpr std::uint32_t kPaletteTripleCount = 256;
inline constexpr std::uint32_t kPaletteTripleBytes = kPaletteTripleCount * 3;

// A new palette of one entry per whole triple, each entry's flags 0. The handle is the
// caller's until handed to a bitmap. A palette the system refuses raises EOSError.
os::PaletteHandle PaletteFromTriples(std::span<const std::uint8_t> triples);

// Fills the triples with the palette's first entries; the flags are dropped. Entries the
// palette does not have, or all of them for a handle of 0, are (0, 0, 0).
void TriplesFromPalette(os::PaletteHandle palette, std::span<std::uint8_t> triples);

}  // namespace graphics
