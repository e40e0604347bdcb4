/*
 * Links a bitmap's palette handle to the triple conversions; a new palette is created before the
 * bitmap's current one is replaced.
 */
#include "graphics/pcx_palette.h"

#include "graphics/palette_triples.h"
#include "rtl/bitmap.h"

namespace graphics {

void MakePcxPalette(rtl::TBitmap& bitmap, std::span<const std::uint8_t> triples) {
  bitmap.SetPalette(PaletteFromTriples(triples));
  bitmap.SetPaletteModified(true);
}

void ReadPcxPalette(const rtl::TBitmap& bitmap, std::span<std::uint8_t> triples) {
  TriplesFromPalette(bitmap.Palette(), triples);
}

}  // namespace graphics
