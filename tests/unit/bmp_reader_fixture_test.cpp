// BMP files written by other programs (netpbm, ImageMagick, Pillow; tests/fixtures/bmp/
// make_fixtures.sh tells how each was made) load to the pixels and colour tables that
// independent decoders read from them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "rtl/bitmap.h"
#include "rtl/file_stream.h"
#include "rtl/palette.h"

namespace bmp_reader_fixture_test {

using rtl::TBitmap;

// Mirrors the fixture's text file, values in the order they are read. Both vectors are flat, three
// ints per entry, so pixel (x, y) starts at (y * width + x) * 3.
struct Expected {
  int width = 0;
  int height = 0;
  int channelBits[3] = {8, 8, 8};  // red, green, blue
  std::vector<int> palette;        // red, green, blue per entry
  std::vector<int> pixels;         // red, green, blue per pixel, top row first
};

std::string FixturePath(const std::string& name) { return std::string(BALEWORTH_BMP_FIXTURES) + "/" + name; }

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function. A missing
// file therefore still returns an Expected, with zero sizes and empty vectors.
Expected ReadExpected(const std::string& name) {
  std::ifstream in(FixturePath(name + ".txt"));
  EXPECT_TRUE(in) << "missing " << name << ".txt";
  Expected expected;
  int paletteCount = 0;
  in >> expected.width >> expected.height >> expected.channelBits[0] >> expected.channelBits[1] >>
      expected.channelBits[2] >> paletteCount;
  // The file counts palette entries, not numbers: a count of 2 is followed by 6 values.
  expected.palette.resize(static_cast<std::size_t>(paletteCount) * 3);
  for (int& v : expected.palette) in >> v;
  expected.pixels.resize(static_cast<std::size_t>(expected.width) * expected.height * 3);
  for (int& v : expected.pixels) in >> v;
  // A failed extraction leaves the stream failed, so one check here covers every number above.
  // Reaching the end right after the last number still passes.
  EXPECT_TRUE(in) << name << ".txt is cut short";
  return expected;
}

class BmpFixture : public testing::TestWithParam<const char*> {};

TEST_P(BmpFixture, LoadsToWhatAnIndependentDecoderReads) {
  const std::string name = GetParam();
  const Expected expected = ReadExpected(name);
  TBitmap bitmap;
  {
    // The stream's scope ends before the checks, so they see only what the bitmap keeps after
    // loading.
    rtl::TFileStream stream(FixturePath(name + ".bmp"), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    bitmap.LoadFromStream(stream);
  }
  // Fatal on a mismatch, since the loops below index rows and expected pixels by the expected
  // size.
  ASSERT_EQ(bitmap.Width(), expected.width);
  ASSERT_EQ(bitmap.Height(), expected.height);
  // Must come before the conversion to 24 bits, which replaces the format tested here.
  if (rtl::IsPaletteFormat(bitmap.PixelFormat())) {
    std::vector<int> palette;
    for (const os::PaletteEntry& e : rtl::PaletteEntriesOf(bitmap.Palette())) {
      palette.insert(palette.end(), {e.red, e.green, e.blue});
    }
    EXPECT_EQ(palette, expected.palette);
  }

  // Brings every source format to one layout, three bytes per pixel, so a single loop compares
  // them all.
  bitmap.SetPixelFormat(rtl::pf24bit);
  for (int y = 0; y < expected.height; ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < expected.width; ++x) {
      const int* want = &expected.pixels[(static_cast<std::size_t>(y) * expected.width + x) * 3];
      // Bytes lie blue, green, red in memory; reversed here to match the expected order.
      const int got[3] = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
      for (int c = 0; c < 3; ++c) {
        // Decoders widen channels of fewer than 8 bits in different ways; the bits read agree.
        const int shift = 8 - expected.channelBits[c];
        // A 5-bit channel shifts by 3, so 0xF8 and 0xFF both compare as 31; an 8-bit channel must
        // match exactly.
        EXPECT_EQ(got[c] >> shift, want[c] >> shift) << "pixel " << x << ", " << y << " channel " << c;
      }
    }
  }
}

// Each name is both the file stem and the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BmpFixture,
                         testing::Values("netpbm_1bit", "netpbm_4bit", "netpbm_8bit", "netpbm_24bit", "netpbm_os2_1bit",
                                         "netpbm_os2_4bit", "netpbm_os2_8bit", "netpbm_os2_24bit", "magick_os2_24bit",
                                         "magick_v3_8bit", "magick_v3_rle8", "magick_v5_rle8", "magick_v5_24bit",
                                         "magick_v5_565", "magick_v5_555", "magick_v5_argb1555", "magick_v5_argb4444",
                                         "magick_v5_32bit_alpha", "pillow_1bit", "pillow_8bit", "pillow_8bit_grey",
                                         "pillow_24bit", "pillow_32bit", "topdown_8bit", "topdown_24bit", "topdown_565",
                                         "v4_24bit", "v4_555", "rle4", "rle4_v5", "rle4_topdown", "rle8_topdown"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace bmp_reader_fixture_test
