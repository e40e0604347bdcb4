#include "graphics/pcx_palette.h"

#include <cstring>
#include <vector>

#include "os/os.h"
#include "rtl/bitmap.h"
#include "support/os_error.h"

namespace graphics {

void MakePcxPalette(rtl::TBitmap& bitmap, std::uint32_t count, const std::uint8_t* triples) {
  std::vector<os::PaletteEntry> entries(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    entries[i] = os::PaletteEntry{triples[i * 3], triples[i * 3 + 1], triples[i * 3 + 2], 0};
  }
  bitmap.SetPalette(support::CheckOSResult(os::CreatePaletteFromEntries(entries.data(), count)));
  bitmap.SetPaletteModified(true);
}

void ReadPcxPalette(const rtl::TBitmap& bitmap, std::uint32_t count, std::uint8_t* triples) {
  std::memset(triples, 0, static_cast<std::size_t>(count) * 3);
  if (bitmap.Palette() == 0) return;
  std::vector<os::PaletteEntry> entries(count);
  const std::uint32_t read = os::ReadPaletteEntries(bitmap.Palette(), 0, count, entries.data());
  for (std::uint32_t i = 0; i < read && i < count; ++i) {
    triples[i * 3] = entries[i].red;
    triples[i * 3 + 1] = entries[i].green;
    triples[i * 3 + 2] = entries[i].blue;
  }
}

}  // namespace graphics
