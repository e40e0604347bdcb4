// Logical palettes are GDI's own: whatever sizes and handles GDI refuses, it refuses here.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "os/os.h"

#include <cstddef>
#include <vector>

namespace os {

namespace {

HPALETTE ToWin32(PaletteHandle palette) { return reinterpret_cast<HPALETTE>(palette); }

}  // namespace

PaletteHandle CreatePaletteFromEntries(const PaletteEntry* entries, std::uint32_t count) {
  // The description counts its entries in 16 bits; a count it cannot carry never reaches GDI.
  if (count > kMaxPaletteDescriptionEntries || (entries == nullptr && count != 0)) {
    // GDI is not called on this path, so the error code is set here and a caller that asks
    // GetLastError after the 0 finds a reason.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // LOGPALETTE declares one entry at its end, so room for one is kept even at count 0. Three
  // entries take 4 + 3 * 4 = 16 bytes.
  const std::size_t room = offsetof(LOGPALETTE, palPalEntry) + (count == 0 ? 1 : count) * sizeof(PALETTEENTRY);
  std::vector<std::byte> storage(room);
  auto* description = reinterpret_cast<LOGPALETTE*>(storage.data());
  description->palVersion = 0x300;
  description->palNumEntries = static_cast<WORD>(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    description->palPalEntry[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, entries[i].flags};
  }
  return reinterpret_cast<PaletteHandle>(CreatePalette(description));
}

std::uint32_t ReadPaletteEntries(PaletteHandle palette, std::uint32_t start, std::uint32_t count, PaletteEntry* out) {
  // Without a buffer GDI answers with the number of entries in the palette, so start and count
  // play no part.
  if (out == nullptr) return GetPaletteEntries(ToWin32(palette), 0, 0, nullptr);
  // One element is kept for a count of 0 so that data() is not null, which would turn the call
  // into the size query above.
  std::vector<PALETTEENTRY> read(count == 0 ? 1 : count);
  const UINT copied = GetPaletteEntries(ToWin32(palette), start, count, read.data());
  // Entries of out past the number copied are left untouched.
  for (UINT i = 0; i < copied && i < count; ++i) {
    out[i] = PaletteEntry{read[i].peRed, read[i].peGreen, read[i].peBlue, read[i].peFlags};
  }
  return copied;
}

bool ReleasePalette(PaletteHandle palette) { return DeleteObject(ToWin32(palette)) != FALSE; }

}  // namespace os
