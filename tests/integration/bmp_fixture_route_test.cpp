// BMP files written by other programs, dropped on the tool: the picture record it stores holds
// the pixels (and, for 8-bit files, the colour table) that an independent decoder reads from
// them; extracted again as BMP and stored once more, the record comes back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "picture_bytes.h"
#include "tool_fixture.h"

namespace bmp_fixture_route_test {

using namespace testing_support;
namespace fs = std::filesystem;

struct Expected {
  int width = 0;
  int height = 0;
  int channelBits[3] = {8, 8, 8};
  std::vector<Rgb> pixels;  // top row first
};

std::string FixturePath(const std::string& name) { return std::string(BALEWORTH_BMP_FIXTURES) + "/" + name; }

// "width height redBits greenBits blueBits paletteCount", the palette, then the pixels.
Expected ReadExpected(const std::string& name) {
  std::ifstream in(FixturePath(name + ".txt"));
  Expected expected;
  int paletteCount = 0;
  in >> expected.width >> expected.height >> expected.channelBits[0] >> expected.channelBits[1] >>
      expected.channelBits[2] >> paletteCount;
  for (int i = 0, skipped = 0; i < paletteCount * 3; ++i) in >> skipped;
  for (int i = 0; i < expected.width * expected.height; ++i) {
    Rgb pixel{};
    in >> pixel.red >> pixel.green >> pixel.blue;
    expected.pixels.push_back(pixel);
  }
  EXPECT_TRUE(in) << name << ".txt is cut short";
  return expected;
}

int BitCount(const Bytes& bmp) {
  const std::uint32_t infoSize = bmp[14] | bmp[15] << 8 | bmp[16] << 16 | static_cast<std::uint32_t>(bmp[17]) << 24;
  const std::size_t at = 14 + (infoSize == 12 ? 10 : 14);
  return bmp[at] | bmp[at + 1] << 8;
}

std::vector<std::string> AllFixtures() {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(BALEWORTH_BMP_FIXTURES)) {
    if (item.path().extension() == ".bmp") names.push_back(item.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Decoders widen channels of fewer than 8 bits in different ways, so the bits the file holds are
// compared with the decoder's; the tool itself must widen them by repeating the high bits.
void ExpectChannel(int stored, int decoded, int bits, const std::string& where) {
  const int shift = 8 - bits;
  EXPECT_EQ(stored >> shift, decoded >> shift) << where;
  int widened = 0;
  for (int filled = 0; filled < 8; filled += bits) widened = widened << bits | stored >> shift;
  widened >>= (8 + bits - 1) / bits * bits - 8;
  EXPECT_EQ(stored, widened) << where << ": not the high bits repeated";
}

class BmpFixtureRouteTest : public ToolFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  Bytes StoredRecord(const std::string& entry) const {
    const ParsedArchive archive = ReadArchive();
    const ParsedEntry* found = FindParsed(archive, entry);
    if (found == nullptr) throw std::runtime_error("no entry " + entry);
    return EntryData(archive, *found);
  }
  std::int32_t StoredType(const std::string& entry) const {
    const ParsedArchive archive = ReadArchive();
    return FindParsed(archive, entry)->type;
  }
};

TEST_P(BmpFixtureRouteTest, StoresWhatAnIndependentDecoderReadsAndComesBackTheSame) {
  const Expected expected = ReadExpected(GetParam());
  const Bytes bmp = ReadAll(FixturePath(GetParam() + ".bmp"));
  Store(PutInput("picture.bmp", bmp));

  const Bytes record = StoredRecord("picture.pcx");
  EXPECT_EQ(StoredType("picture.pcx"), BitCount(bmp) == 8 ? 16 : 17);
  ASSERT_GE(record.size(), 12u);
  ASSERT_EQ(ReadInt32(record, 4), expected.width);
  ASSERT_EQ(ReadInt32(record, 8), expected.height);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const Rgb stored = RecordPixel(record, x, y);
      const Rgb& decoded = expected.pixels[y * expected.width + x];
      const std::string where = std::to_string(x) + "," + std::to_string(y);
      ExpectChannel(stored.red, decoded.red, expected.channelBits[0], where + " red");
      ExpectChannel(stored.green, decoded.green, expected.channelBits[1], where + " green");
      ExpectChannel(stored.blue, decoded.blue, expected.channelBits[2], where + " blue");
      if (HasFailure()) return;
    }
  }

  const ProcessResult extracted = RunProcess(BuiltExecutable("baleworth-lod"),
                                             {"extract", Archive(), "--into", "out", "picture.pcx"}, WorkFolder());
  ASSERT_EQ(extracted.exitCode, 0) << extracted.standardError;
  fs::rename(WorkFile("out/picture.bmp"), WorkFile("again.bmp"));
  Store("again.bmp");
  EXPECT_EQ(StoredRecord("again.pcx"), record);
  EXPECT_EQ(StoredType("again.pcx"), StoredType("picture.pcx"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpFixtureRouteTest, ::testing::ValuesIn(AllFixtures()),
                         [](const auto& info) { return info.param; });

}  // namespace bmp_fixture_route_test
