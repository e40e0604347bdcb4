// PCX files our writer makes, for each of the four kinds, read by netpbm's pcxtoppm and by
// Pillow into the colours the bitmap holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/jv_pcx.h"
#include "graphics/pcx_palette.h"
#include "independent_decoders.h"
#include "rtl/file_stream.h"
#include "temp_folder.h"

#include "../pcx_bitmap_colours.h"

namespace pcx_independent_decoders_test {

using testing_support::Decoder;

const Decoder kPcxNetpbm{"netpbm",
                         [](const std::string& path) {
                           // The plain PPM header's magic and maximum are dropped by the sed.
                           return "pcxtoppm '" + path + "' 2>/dev/null | pnmtoplainpnm | sed '1d;3d'";
                         },
                         "command -v pcxtoppm"};

void Paint(graphics::TJvPcx& bitmap, rtl::TPixelFormat format, std::int32_t width, std::uint32_t colours) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(width, 4);
  for (std::int32_t y = 0; y < 4; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (std::int64_t i = 0; i < bitmap.RowStride(); ++i) row[i] = static_cast<std::uint8_t>(i * 53 + y * 19 + i / 5);
  }
  std::vector<std::uint8_t> triples(colours * 3);
  for (std::size_t i = 0; i < triples.size(); ++i) triples[i] = static_cast<std::uint8_t>(i * 41 + 7);
  if (colours) graphics::MakePcxPalette(bitmap, triples);
}

TEST(PcxWrittenFiles, ReadByOtherProgramsGiveTheBitmapsColours) {
  const struct {
    rtl::TPixelFormat format;
    std::int32_t width;
    std::uint32_t colours;
  } cases[] = {{rtl::pf1bit, 21, 0},  {rtl::pf4bit, 3, 16}, {rtl::pf4bit, 9, 16},
               {rtl::pf8bit, 7, 256}, {rtl::pf24bit, 5, 0}, {rtl::pf8bit, 1500, 256}};
  testing_support::TempFolder folder;
  for (const Decoder* decoder : {&kPcxNetpbm, &testing_support::kPillow}) {
    if (!testing_support::Available(*decoder)) {
      ADD_FAILURE() << decoder->name << " is not installed";
      continue;
    }
    for (const auto& c : cases) {
      // Our 16-colour planes are as long as a packed 4-bit row, as the header states. Pillow
      // finds the planes by the width alone, (W + 7) div 8 bytes each, so netpbm checks those.
      if (decoder == &testing_support::kPillow && c.format == rtl::pf4bit) continue;
      SCOPED_TRACE(testing::Message() << decoder->name << ", format " << c.format << ", width " << c.width);
      graphics::TJvPcx bitmap;
      Paint(bitmap, c.format, c.width, c.colours);
      const std::string path = folder.File("written.pcx");
      {
        rtl::TFileStream file(path, rtl::fmCreate);
        bitmap.SaveToStream(file);
      }
      const testing_support::Decoded decoded = testing_support::Decode(*decoder, path);
      EXPECT_EQ(decoded.width, c.width);
      EXPECT_EQ(decoded.height, 4);
      EXPECT_EQ(decoded.rgb, testing_support::BitmapColours(bitmap));
    }
  }
}

}  // namespace pcx_independent_decoders_test
