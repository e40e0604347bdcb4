// What only the POSIX build can show about the BMP loader: the palettes it makes are released
// exactly once, whatever happens (the palette emulation counts them), and pictures of every
// size encoded just now by netpbm, ImageMagick and Pillow load to the very pixels encoded.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "os/posix/palette.h"
#include "rtl/bitmap.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "temp_folder.h"
#include "tests/unit/bmp_reader_builder.h"

namespace bmp_reader_posix_test {

using bmp_test::BmpLayout;
using bmp_test::Build;
using bmp_test::Bytes;
using bmp_test::ReadOnlyStream;
using bmp_test::Rows;
using rtl::TBitmap;

BmpLayout EightBitWithPalette() {
  BmpLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.bitCount = 8;
  layout.clrUsed = 2;
  layout.colours = {{1, 2, 3}, {4, 5, 6}};
  layout.pixels = Rows({{0, 1}, {1, 0}});
  return layout;
}

TEST(BmpReaderPalette, EveryPaletteMadeIsReleasedOnceWhateverHappens) {
  const std::size_t before = os::posix::LivePaletteCount();
  const Bytes file = Build(EightBitWithPalette());
  {
    TBitmap bitmap;
    for (int i = 0; i < 3; ++i) {
      ReadOnlyStream stream(file);
      bitmap.LoadFromStream(stream);
      EXPECT_EQ(os::posix::LivePaletteCount(), before + 1) << "the previous load's palette is released";
    }
    ReadOnlyStream empty({});
    bitmap.LoadFromStream(empty);
    EXPECT_EQ(os::posix::LivePaletteCount(), before);
    ReadOnlyStream again(file);
    bitmap.LoadFromStream(again);
  }
  EXPECT_EQ(os::posix::LivePaletteCount(), before) << "the bitmap released its palette";

  // A file that shrinks while it is read fails after its palette is made.
  Bytes shrunk = file;
  shrunk.resize(shrunk.size() - 2);
  TBitmap bitmap;
  ReadOnlyStream stream(shrunk, 0, static_cast<std::int64_t>(file.size()));
  EXPECT_THROW(bitmap.LoadFromStream(stream), rtl::EReadError);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
};

// Long runs of a few colours, broken by single pixels: runs that cross rows and rows of odd
// lengths for the run-length encoders, and no more colours than the depth holds.
Picture MakePicture(int width, int height, int colours, unsigned seed) {
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < colours; ++i) {
    palette.insert(palette.end(), {static_cast<std::uint8_t>(i * 97 + seed), static_cast<std::uint8_t>(255 - i * 31),
                                   static_cast<std::uint8_t>(i * i * 13 + 7)});
  }
  Picture picture{width, height, {}};
  unsigned state = seed;
  int colour = 0;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1103515245u + 12345u;
    if ((state >> 16) % 5 == 0) colour = static_cast<int>((state >> 8) % static_cast<unsigned>(colours));
    picture.rgb.insert(picture.rgb.end(), palette.begin() + colour * 3, palette.begin() + colour * 3 + 3);
  }
  return picture;
}

void WritePpm(const std::string& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
}

bool Runs(const std::string& command) { return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0; }

struct EncoderCase {
  const char* name;
  const char* probe;
  const char* command;  // %in: the PPM, %out: the BMP
  int colours;
  int channelBits[3];  // what the file keeps of red, green and blue
};

void PrintTo(const EncoderCase& c, std::ostream* out) { *out << c.name; }

std::string Substituted(std::string command, const std::string& in, const std::string& out) {
  command.replace(command.find("%in"), 3, "'" + in + "'");
  command.replace(command.find("%out"), 4, "'" + out + "'");
  return command;
}

class BmpFreshlyEncoded : public testing::TestWithParam<EncoderCase> {};

TEST_P(BmpFreshlyEncoded, LoadsToTheEncodedPixels) {
  const EncoderCase& c = GetParam();
  if (!Runs(c.probe)) GTEST_SKIP() << "not installed: " << c.probe << " (scripts/deps.sh lists the encoders)";
  testing_support::TempFolder folder;
  // Widths whose rows need every amount of padding.
  for (const int width : {1, 6, 37, 300}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const Picture picture = MakePicture(width, 23, c.colours, static_cast<unsigned>(width));
    const std::string in = folder.File("in.ppm");
    const std::string out = folder.File("out.bmp");
    WritePpm(in, picture);
    ASSERT_TRUE(Runs(Substituted(c.command, in, out))) << Substituted(c.command, in, out);

    TBitmap bitmap;
    {
      rtl::TFileStream stream(out, rtl::fmOpenRead);
      bitmap.LoadFromStream(stream);
    }
    ASSERT_EQ(bitmap.Width(), picture.width);
    ASSERT_EQ(bitmap.Height(), picture.height);
    bitmap.SetPixelFormat(rtl::pf24bit);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
      const std::uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* want = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
        const int got[3] = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
        for (int channel = 0; channel < 3; ++channel) {
          // Encoders round a channel to fewer bits as they see fit: within one step of it is right.
          const int step = c.channelBits[channel] == 8 ? 0 : 256 >> c.channelBits[channel];
          if (std::abs(got[channel] - want[channel]) > step && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << channel << ": " << got[channel]
                          << " instead of " << static_cast<int>(want[channel]);
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, BmpFreshlyEncoded,
    testing::Values(
        EncoderCase{"NetpbmOneBit", "command -v ppmtobmp", "ppmtobmp -quiet -bpp 1 %in > %out", 2, {8, 8, 8}},
        EncoderCase{"NetpbmFourBit", "command -v ppmtobmp", "ppmtobmp -quiet -bpp 4 %in > %out", 16, {8, 8, 8}},
        EncoderCase{"NetpbmEightBit", "command -v ppmtobmp", "ppmtobmp -quiet -bpp 8 %in > %out", 200, {8, 8, 8}},
        EncoderCase{"NetpbmTwentyFourBit", "command -v ppmtobmp", "ppmtobmp -quiet -bpp 24 %in > %out", 256, {8, 8, 8}},
        EncoderCase{
            "NetpbmOs2EightBit", "command -v ppmtobmp", "ppmtobmp -quiet -os2 -bpp 8 %in > %out", 200, {8, 8, 8}},
        EncoderCase{"MagickRunLengthEightBit",
                    "/usr/bin/convert -version",
                    "/usr/bin/convert %in -type Palette -compress RLE BMP3:%out",
                    40,
                    {8, 8, 8}},
        EncoderCase{"MagickVersion5RunLength",
                    "/usr/bin/convert -version",
                    "/usr/bin/convert %in -type Palette -compress RLE BMP:%out",
                    40,
                    {8, 8, 8}},
        EncoderCase{"MagickVersion5TwentyFourBit",
                    "/usr/bin/convert -version",
                    "/usr/bin/convert %in BMP:%out",
                    256,
                    {8, 8, 8}},
        EncoderCase{"MagickSixFiveFive",
                    "/usr/bin/convert -version",
                    "/usr/bin/convert %in -define bmp:subtype=RGB565 BMP:%out",
                    256,
                    {5, 6, 5}},
        // Pillow's own quantizers move colours, so the palette picture is put together by hand.
        EncoderCase{"PillowEightBit",
                    "/usr/bin/python3 -c 'import PIL'",
                    "/usr/bin/python3 -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                    "c = sorted(set(i.getdata())); p = Image.new('P', i.size); "
                    "p.putpalette([v for rgb in c for v in rgb]); p.putdata([c.index(x) for x in i.getdata()]); "
                    "p.save(sys.argv[2])\" %in %out",
                    200,
                    {8, 8, 8}}),
    [](const testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.name); });

}  // namespace bmp_reader_posix_test
