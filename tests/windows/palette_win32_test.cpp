// Palettes through the Win32 seam are GDI's own: entries round-trip through CreatePalette
// and GetPaletteEntries, and the sizes GDI takes are the ones the POSIX emulation takes.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "os/os.h"

namespace {

// Red counts up, green counts down and blue steps by 7 modulo 256, so swapped channels or shifted
// entries show up. Entry 250 is {250, 5, 214}; entry 256 wraps round to the same colours as entry
// 0.
std::vector<os::PaletteEntry> Entries(std::uint32_t count) {
  std::vector<os::PaletteEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back(
        {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0});
  }
  return entries;
}

TEST(Win32Palette, EntriesComeBackFromGdiAsTheyWentIn) {
  const std::vector<os::PaletteEntry> entries = Entries(256);
  const os::PaletteHandle palette = os::CreatePaletteFromEntries(entries.data(), 256);
  ASSERT_NE(palette, 0);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(palette)), static_cast<DWORD>(OBJ_PAL));
  // The buffer is larger than the palette and filled with 9s, so a write past the 256 real entries
  // would change out[256].
  std::vector<os::PaletteEntry> out(300, os::PaletteEntry{9, 9, 9, 9});
  EXPECT_EQ(os::ReadPaletteEntries(palette, 0, 300, out.data()), 256u);
  for (std::uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(out[i].red, entries[i].red) << i;
    EXPECT_EQ(out[i].green, entries[i].green) << i;
    EXPECT_EQ(out[i].blue, entries[i].blue) << i;
  }
  EXPECT_EQ(out[256].red, 9);
  // Only entries 250 to 255 remain, so the request for 10 is cut to 6. They land at the start of
  // the buffer, where out[0].blue changes from 0 to 214.
  EXPECT_EQ(os::ReadPaletteEntries(palette, 250, 10, out.data()), 6u);
  EXPECT_EQ(out[0].blue, entries[250].blue);
  // With no buffer and a count of zero, the call returns the palette's size.
  EXPECT_EQ(os::ReadPaletteEntries(palette, 0, 0, nullptr), 256u);
  EXPECT_TRUE(os::ReleasePalette(palette));
}

TEST(Win32Palette, GdiTakesEmptyAndOversizedPalettes) {
  const std::vector<os::PaletteEntry> entries = Entries(257);
  for (const std::uint32_t count : {0u, 257u}) {
    const os::PaletteHandle palette = os::CreatePaletteFromEntries(entries.data(), count);
    ASSERT_NE(palette, 0) << count;
    EXPECT_EQ(os::ReadPaletteEntries(palette, 0, 0, nullptr), count);
    EXPECT_TRUE(os::ReleasePalette(palette));
  }
  // 0x10000 is one more than the 16-bit entry count in a LOGPALETTE can hold. The vector has just
  // 257 entries, so the refusal must come from the count alone.
  EXPECT_EQ(os::CreatePaletteFromEntries(entries.data(), 0x10000), 0);
  EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
}

}  // namespace
