// Palettes as the 768 bytes of triples a picture record keeps: made through the OS seam (real
// GDI under Wine) and read back, with the entries a palette lacks written as black.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/palette_triples.h"
#include "os/os.h"
#include "rtl/palette.h"

namespace palette_triples_test {

using Bytes = std::vector<std::uint8_t>;

// The three channels follow different patterns, so swapped channels or shifted entries show up.
// Entry 100 is 100, 155 and 191, the last because 703 wraps at 256.
Bytes Triples() {
  Bytes triples(graphics::kPaletteTripleBytes);
  for (std::size_t i = 0; i < 256; ++i) {
    triples[i * 3] = static_cast<std::uint8_t>(i);
    triples[i * 3 + 1] = static_cast<std::uint8_t>(255 - i);
    triples[i * 3 + 2] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return triples;
}

// Builds as many entries as asked, with values that wrap at 256. Entry 0 is 1, 0, 200; entry 255
// is 0, 253, 201, as 200 - 255 wraps to 201.
std::vector<os::PaletteEntry> Entries(std::uint32_t count) {
  std::vector<os::PaletteEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back(
        {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(200 - i), 0});
  }
  return entries;
}

TEST(PaletteTriples, MakeAPaletteOf256EntriesWithFlagsZero) {
  const Bytes triples = Triples();
  const rtl::TOwnedPalette palette(graphics::PaletteFromTriples(triples));
  ASSERT_NE(palette.Get(), 0);
  // Asking for zero entries without a buffer returns how many the palette has.
  EXPECT_EQ(os::ReadPaletteEntries(palette.Get(), 0, 0, nullptr), 256u);
  const std::vector<os::PaletteEntry> entries = rtl::PaletteEntriesOf(palette.Get());
  ASSERT_EQ(entries.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(entries[i].red, triples[i * 3]) << i;
    EXPECT_EQ(entries[i].green, triples[i * 3 + 1]) << i;
    EXPECT_EQ(entries[i].blue, triples[i * 3 + 2]) << i;
    EXPECT_EQ(entries[i].flags, 0) << i;
  }
}

TEST(PaletteTriples, ComeBackFromThePaletteAsTheyWentIn) {
  const Bytes triples = Triples();
  const rtl::TOwnedPalette palette(graphics::PaletteFromTriples(triples));
  // The filler 0xEE makes bytes that were never written stand out from black and from copied
  // colours.
  Bytes out(graphics::kPaletteTripleBytes, 0xEE);
  graphics::TriplesFromPalette(palette.Get(), out);
  EXPECT_EQ(out, triples);
}

TEST(PaletteTriples, EntriesAPaletteLacksAreBlack) {
  const std::vector<os::PaletteEntry> entries = Entries(16);
  const rtl::TOwnedPalette palette(os::CreatePaletteFromEntries(entries.data(), 16));
  ASSERT_NE(palette.Get(), 0);
  Bytes out(graphics::kPaletteTripleBytes, 0xEE);
  graphics::TriplesFromPalette(palette.Get(), out);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(out[i * 3], entries[i].red) << i;
    EXPECT_EQ(out[i * 3 + 1], entries[i].green) << i;
    EXPECT_EQ(out[i * 3 + 2], entries[i].blue) << i;
  }
  // Sixteen entries take 16 * 3 = 48 bytes. The other 720 must be overwritten with zeros, not left
  // at the filler.
  EXPECT_EQ(Bytes(out.begin() + 48, out.end()), Bytes(graphics::kPaletteTripleBytes - 48, 0));
}

TEST(PaletteTriples, NoPaletteGivesAllBlackAndAnEmptyOneToo) {
  Bytes out(graphics::kPaletteTripleBytes, 0xEE);
  // A zero handle stands for no palette, and the whole output is still written.
  graphics::TriplesFromPalette(0, out);
  EXPECT_EQ(out, Bytes(graphics::kPaletteTripleBytes, 0));

  // A palette without entries is nevertheless a real one with a non-zero handle, so it takes a
  // different way to the same black result.
  const rtl::TOwnedPalette empty(os::CreatePaletteFromEntries(nullptr, 0));
  ASSERT_NE(empty.Get(), 0);
  Bytes fromEmpty(graphics::kPaletteTripleBytes, 0xEE);
  graphics::TriplesFromPalette(empty.Get(), fromEmpty);
  EXPECT_EQ(fromEmpty, Bytes(graphics::kPaletteTripleBytes, 0));
}

TEST(PaletteTriples, OnlyAsManyEntriesAsTheTriplesHoldAreWritten) {
  // Entry 256 would start at byte 768, just past the triples, so the 44 entries from there on have
  // to be left out.
  const std::vector<os::PaletteEntry> entries = Entries(300);
  const rtl::TOwnedPalette palette(os::CreatePaletteFromEntries(entries.data(), 300));
  ASSERT_NE(palette.Get(), 0);
  // Four guard bytes follow the span handed over. They keep their filler only if writing stops
  // exactly after entry 255.
  Bytes out(graphics::kPaletteTripleBytes + 4, 0xEE);
  graphics::TriplesFromPalette(palette.Get(), std::span(out).first(graphics::kPaletteTripleBytes));
  EXPECT_EQ(out[255 * 3], entries[255].red);
  EXPECT_EQ(out[255 * 3 + 2], entries[255].blue);
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xEE));
}

}  // namespace palette_triples_test
