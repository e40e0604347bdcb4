#pragma once
// A bitmap's palette as red, green, blue triples, the form PCX files keep colours in.

#include <cstdint>
#include <span>

namespace rtl {
class TBitmap;
}

namespace graphics {

// Hands the bitmap a palette of one colour per triple and marks its palette as modified. A
// palette the system refuses raises EOSError.
void MakePcxPalette(rtl::TBitmap& bitmap, std::span<const std::uint8_t> triples);

// Fills the triples with the bitmap's first entries; zeros where it has none.
void ReadPcxPalette(const rtl::TBitmap& bitmap, std::span<std::uint8_t> triples);

}  // namespace graphics
