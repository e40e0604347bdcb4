// PCX files written by netpbm, ImageMagick and Pillow load into the pixels and palette that an
// independent decoder read from them (NAME.txt beside each file, see make_fixtures.sh).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/jv_pcx.h"
#include "graphics/pcx_error.h"
#include "graphics/pcx_palette.h"
#include "rtl/picture_formats.h"

#include "pcx_bitmap_colours.h"

namespace pcx_fixture_test {

namespace fs = std::filesystem;

// The PCX files lie in a folder named pcx beside the path that the build passes in. If that folder
// does not exist, listing the fixtures throws.
const fs::path kFixtures = fs::path(BALEWORTH_BMP_FIXTURES).parent_path() / "pcx";

// An empty palette means that the text file lists no colours, and the palette comparison is then
// skipped.
struct Expected {
  int width = 0;
  int height = 0;
  std::vector<int> palette;  // red, green, blue per entry
  std::vector<int> rgb;      // red, green, blue per pixel, top row first
};

// The text holds the width, the height and the number of colours, then three numbers per colour,
// then pixel values up to the end. If the file cannot be opened the sizes stay 0, and the size
// checks fail for a picture that has pixels.
Expected ReadExpected(const fs::path& path) {
  std::ifstream in(path);
  Expected expected;
  int colours = 0;
  in >> expected.width >> expected.height >> colours;
  expected.palette.resize(static_cast<std::size_t>(colours) * 3);
  for (int& v : expected.palette) in >> v;
  for (int v; in >> v;) expected.rgb.push_back(v);
  return expected;
}

// A new .pcx file in the folder becomes a test by itself, so it needs a .txt file of the same
// name. The names also serve as test names and must be limited to letters, digits and underscores.
std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kFixtures)) {
    // This file is meant to be refused, so it has no place among those that must load; a test of
    // its own covers it.
    if (entry.path().extension() == ".pcx" && entry.path().stem() != "odd_width")
      names.push_back(entry.path().stem().string());
  }
  return names;
}

class PcxFixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PcxFixtureTest, LoadsThePixelsAndPaletteAnIndependentDecoderReads) {
  const Expected expected = ReadExpected(kFixtures / (GetParam() + ".txt"));
  graphics::TJvPcx bitmap;
  rtl::LoadBitmapFromFile(bitmap, (kFixtures / (GetParam() + ".pcx")).string());
  // A wrong size ends the test here, before two pixel lists of different shape are compared.
  ASSERT_EQ(bitmap.Width(), expected.width);
  ASSERT_EQ(bitmap.Height(), expected.height);
  EXPECT_EQ(testing_support::BitmapColours(bitmap), expected.rgb);
  if (!expected.palette.empty()) {
    // Sized by the colours the text lists, so that many entries are read and compared, even if the
    // bitmap's palette is larger.
    std::vector<std::uint8_t> triples(expected.palette.size());
    graphics::ReadPcxPalette(bitmap, triples);
    EXPECT_EQ(std::vector<int>(triples.begin(), triples.end()), expected.palette);
  }
}

INSTANTIATE_TEST_SUITE_P(FromOtherPrograms, PcxFixtureTest, ::testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

TEST(PcxFixture, AnOddNumberOfBytesPerLineIsRefused) {
  graphics::TJvPcx bitmap;
  try {
    rtl::LoadBitmapFromFile(bitmap, (kFixtures / "odd_width.pcx").string());
    FAIL() << "loaded";
  } catch (const graphics::EPcxError& e) {
    // The text is the same one that the hand-built header with an odd line length gives.
    EXPECT_EQ(e.Message(), graphics::kPcxInvalidFileText);
  }
}

TEST(PcxFixture, TheRegistryMakesAPcxBitmapForTheExtensionInAnyCase) {
  graphics::RegisterPcxFormat();
  const std::unique_ptr<rtl::TBitmap> bitmap = rtl::CreateBitmapForExtension("Pcx");
  // Also stops the test when the registry returned nothing, since the pointer is used right after.
  ASSERT_NE(dynamic_cast<graphics::TJvPcx*>(bitmap.get()), nullptr);
  rtl::LoadBitmapFromFile(*bitmap, (kFixtures / "netpbm_24bit.pcx").string());
  EXPECT_EQ(bitmap->Width(), 16);
  // The registry is shared by the whole process, so the format is taken out again. The lookups
  // below show that this worked and that no bitmap is made for bmp either.
  graphics::UnregisterPcxFormat();
  EXPECT_EQ(rtl::CreateBitmapForExtension("pcx"), nullptr);
  EXPECT_EQ(rtl::CreateBitmapForExtension("bmp"), nullptr);
}

}  // namespace pcx_fixture_test
