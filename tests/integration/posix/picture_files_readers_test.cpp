// Picture entries saved as BMP files, by a backup and by baleworth-lod extract, decode in
// independent readers to the record's own pixels.

#include <gtest/gtest.h>

#include "../tool_fixture.h"
#include "independent_decoders.h"
#include "lod/archive/lod.h"
#include "picture_bytes.h"

namespace picture_files_readers_test {

using namespace testing_support;

struct RecordCase {
  const char* name;
  Bytes record;
  std::int32_t type;
};

class PictureFilesReadersTest : public ToolFixture, public ::testing::WithParamInterface<RecordCase> {
 protected:
  // Five pixels make a row that BMP has to pad: 5 bytes become 8 at 8 bits, and 15 become 16 at 24
  // bits. A writer that got the padding wrong would shift the second and third rows.
  static constexpr int kWidth = 5;
  static constexpr int kHeight = 3;

  // Needs one installed decoder at least. The skip, like a failed ASSERT, leaves only this helper,
  // so the test body carries on with its next step.
  void ExpectRecordPixels(const std::string& path) {
    int ran = 0;
    for (const Decoder* decoder : {&kNetpbm, &kPillow}) {
      if (!Available(*decoder)) continue;
      ++ran;
      SCOPED_TRACE(std::string(decoder->name) + " on " + path);
      const Decoded decoded = Decode(*decoder, path);
      ASSERT_EQ(decoded.width, kWidth);
      ASSERT_EQ(decoded.height, kHeight);
      ASSERT_EQ(decoded.rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // Three numbers a pixel, row after row: x 2, y 1 starts at (1 * 5 + 2) * 3 = 21 of the
          // 45 checked above.
          const int* got = &decoded.rgb[(y * kWidth + x) * 3];
          EXPECT_EQ((Rgb{got[0], got[1], got[2]}), RecordPixel(GetParam().record, x, y)) << x << "," << y;
        }
      }
    }
    if (ran == 0) GTEST_SKIP() << "neither netpbm nor Pillow is installed (scripts/deps.sh lists both)";
  }
};

TEST_P(PictureFilesReadersTest, BackupAndExtractedFileShowTheRecordsPixels) {
  // The run finds no input but still leaves an empty archive, which Open needs below.
  Run({"/Silent", "missing.bin"});
  lod::TLOD archive;
  archive.FileName = Archive();
  archive.Open();
  archive.StoreTyped(GetParam().record, "view.pcx", GetParam().type);
  archive.BackupEntryOrFail("view.pcx", false);
  ExpectRecordPixels(Archive() + " Backup/view.bmp");

  const ProcessResult result =
      RunProcess(BuiltExecutable("baleworth-lod"), {"extract", Archive(), "--into", "out"}, WorkFolder());
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  ExpectRecordPixels(WorkFile("out/view.bmp"));
}

// Both records must be built as 5 by 3, the size the fixture's constants expect.
INSTANTIATE_TEST_SUITE_P(Records, PictureFilesReadersTest,
                         ::testing::Values(RecordCase{"EightBit", EightBitRecord(5, 3), 16},
                                           RecordCase{"TwentyFourBit", TwentyFourBitRecord(5, 3), 17}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace picture_files_readers_test
