// What only the POSIX build can show about bitmaps: palettes released exactly once (the
// emulation counts them), and saved BMP files read back by independent decoders: netpbm and
// Pillow.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "independent_decoders.h"
#include "os/os.h"
#include "os/posix/palette.h"
#include "rtl/bitmap.h"
#include "rtl/memory_stream.h"
#include "temp_folder.h"

namespace bitmap_posix_test {

using namespace testing_support;
using rtl::TBitmap;
using rtl::TPixelFormat;

// Checks palette handles and BMP saving with computed palettes and pixels, so expected values can
// be worked out again instead of being stored. The palette tests cover accepted sizes, reads cut
// short at the end, and ownership passing to a TBitmap, followed through LivePaletteCount. The
// parameterized test fills a bitmap in one pixel format, saves it, then converts the same bitmap
// to 24 bits and compares it with what external decoders read from the file. Saving has to come
// before that conversion.
std::vector<os::PaletteEntry> Entries(std::uint32_t count) {
  std::vector<os::PaletteEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(255 - i * 7),
                       static_cast<std::uint8_t>(i * 40 + 3), 0});
  }
  return entries;
}

// The caller owns the returned handle until it releases it or gives it to a bitmap. Components
// wrap at 256: entry 15 is 225, 150 and 603 - 512 = 91.
os::PaletteHandle MakePalette(std::uint32_t count) {
  const std::vector<os::PaletteEntry> entries = Entries(count);
  return os::CreatePaletteFromEntries(entries.data(), count);
}

// GDI (as Wine runs it) makes palettes of 0 and of more than 256 entries; only a count its
// description cannot carry is refused.
TEST(PosixPalette, TakesTheSizesGdiTakes) {
  // One entry more than the largest accepted count, 0xFFFF, so the same buffer also backs the
  // refused call below.
  const std::vector<os::PaletteEntry> entries = Entries(0x10000);
  for (const std::uint32_t count : {0u, 1u, 256u, 257u, 0xFFFFu}) {
    const os::PaletteHandle palette = os::CreatePaletteFromEntries(entries.data(), count);
    ASSERT_NE(palette, 0) << count;
    // Asking for zero entries with a null buffer returns the palette's size.
    EXPECT_EQ(os::ReadPaletteEntries(palette, 0, 0, nullptr), count);
    EXPECT_TRUE(os::ReleasePalette(palette));
    EXPECT_FALSE(os::ReleasePalette(palette));
  }
  // Cleared first so that the EINVAL seen below can only come from the refused call.
  os::SetLastErrorCode(0);
  EXPECT_EQ(os::CreatePaletteFromEntries(entries.data(), 0x10000), 0);
  EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(EINVAL));
}

TEST(PosixPalette, ReadsStopAtThePalettesEnd) {
  const os::PaletteHandle palette = MakePalette(16);
  std::vector<os::PaletteEntry> out(8, os::PaletteEntry{9, 9, 9, 9});
  // Eight entries are asked for from index 12 of 16, so only 12 to 15 arrive, in out[0] to out[3].
  // out[4] must keep its filler value 9.
  EXPECT_EQ(os::ReadPaletteEntries(palette, 12, 8, out.data()), 4u);
  EXPECT_EQ(out[0].red, Entries(16)[12].red);
  EXPECT_EQ(out[3].blue, Entries(16)[15].blue);
  EXPECT_EQ(out[4].red, 9);
  EXPECT_EQ(os::ReadPaletteEntries(palette, 16, 8, out.data()), 0u);
  EXPECT_EQ(os::ReadPaletteEntries(palette, 0, 0, nullptr), 16u);
  os::ReleasePalette(palette);
}

TEST(BitmapPalette, EveryHandedOverPaletteIsReleasedExactlyOnce) {
  // Counts are compared with this starting value, so palettes already alive elsewhere in the
  // process don't matter.
  const std::size_t before = os::posix::LivePaletteCount();
  const os::PaletteHandle first = MakePalette(4);
  const os::PaletteHandle second = MakePalette(4);
  {
    TBitmap bitmap;
    bitmap.SetPalette(first);
    // Setting the handle the bitmap already holds must not release it. Both palettes are still
    // alive here, the second not yet handed over.
    bitmap.SetPalette(first);
    EXPECT_EQ(os::posix::LivePaletteCount(), before + 2);
    bitmap.SetPalette(second);
    EXPECT_EQ(os::posix::LivePaletteCount(), before + 1);
    EXPECT_FALSE(os::ReleasePalette(first)) << "the replaced palette is already gone";
    // Changes of format and size must leave the bitmap holding the same handle.
    bitmap.SetPixelFormat(rtl::pf8bit);
    bitmap.SetSize(2, 2);
    bitmap.SetPixelFormat(rtl::pf24bit);
    EXPECT_EQ(bitmap.Palette(), second);
  }
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
  // A refused release shows that the bitmap's destructor has already released the handle.
  EXPECT_FALSE(os::ReleasePalette(second));

  TBitmap cleared;
  cleared.SetPalette(MakePalette(2));
  // Setting 0 releases the held palette and puts none in its place.
  cleared.SetPalette(0);
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
}

struct ReaderCase {
  const char* name;
  TPixelFormat format;
  std::vector<const Decoder*> decoders;
  // Readers widen 5 and 6 bits by multiplying where the platform repeats the high bits.
  int tolerance;
};

class IndependentReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(IndependentReader, DecodesTheSavedFileToTheBitmapsColours) {
  const ReaderCase& c = GetParam();
  constexpr int kWidth = 5;
  constexpr int kHeight = 3;
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  bitmap.SetPalette(MakePalette(16));
  bitmap.SetSize(kWidth, kHeight);
  // Bytes per row that carry pixels, rounded up: 5 pixels at 4 bits are 20 bits, so (20 + 7) / 8 =
  // 3 bytes. Row padding is not filled.
  const std::int64_t used = (static_cast<std::int64_t>(kWidth) * rtl::BitsPerPixel(c.format) + 7) / 8;
  for (int y = 0; y < kHeight; ++y) {
    // The steps of 37 per row and 53 per byte make neighbours differ, so shifted or flipped rows
    // show up. Row 1 starts with 48, row 2 with 85.
    for (std::int64_t i = 0; i < used; ++i) bitmap.ScanLine(y)[i] = static_cast<std::uint8_t>(y * 37 + i * 53 + 11);
  }
  testing_support::TempFolder folder;
  const std::string path = folder.File("saved.bmp");
  {
    rtl::TMemoryStream stream;
    bitmap.SaveToStream(stream);
    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file before a decoder opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.Memory()), stream.Size());
  }
  // Done only after saving, or every case would write a 24-bit file. The converted rows are the
  // reference for the decoders.
  bitmap.SetPixelFormat(rtl::pf24bit);

  int ran = 0;
  for (const Decoder* decoder : c.decoders) {
    // A missing decoder is passed over; the test is skipped only if none of the case's decoders
    // ran.
    if (!Available(*decoder)) continue;
    ++ran;
    SCOPED_TRACE(decoder->name);
    const Decoded decoded = Decode(*decoder, path);
    // These assertions stop the test before the loops could index past the end of a smaller
    // decoded picture.
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    ASSERT_EQ(decoded.rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* pixel = bitmap.ScanLine(y) + x * 3;
        const int* got = &decoded.rgb[(y * kWidth + x) * 3];
        for (int channel = 0; channel < 3; ++channel) {
          // Scan lines hold blue, green, red and the decoder gives red first, hence 2 - channel. A
          // tolerance of 1 covers the widening: 5-bit value 3 becomes 24 by repeating high bits,
          // while 3 * 255 / 31 is 24.7, which rounds to 25.
          EXPECT_NEAR(got[channel], pixel[2 - channel], c.tolerance)
              << "pixel " << x << ", " << y << " channel " << channel;
        }
      }
    }
  }
  if (ran == 0) GTEST_SKIP() << "neither netpbm nor Pillow is installed (scripts/deps.sh lists both)";
}

// netpbm takes no masks from a 40-byte info header, so 5-6-5 files go to Pillow alone.
INSTANTIATE_TEST_SUITE_P(Formats, IndependentReader,
                         testing::Values(ReaderCase{"OneBit", rtl::pf1bit, {&kNetpbm, &kPillow}, 0},
                                         ReaderCase{"FourBit", rtl::pf4bit, {&kNetpbm, &kPillow}, 0},
                                         ReaderCase{"EightBit", rtl::pf8bit, {&kNetpbm, &kPillow}, 0},
                                         ReaderCase{"FifteenBit", rtl::pf15bit, {&kNetpbm, &kPillow}, 1},
                                         ReaderCase{"SixteenBit", rtl::pf16bit, {&kPillow}, 1},
                                         ReaderCase{"TwentyFourBit", rtl::pf24bit, {&kNetpbm, &kPillow}, 0},
                                         ReaderCase{"ThirtyTwoBit", rtl::pf32bit, {&kNetpbm, &kPillow}, 0},
                                         ReaderCase{"DeviceDependent", rtl::pfDevice, {&kNetpbm, &kPillow}, 0}),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

}  // namespace bitmap_posix_test
