// BMP files written by other programs, dropped on the tool: the picture record it stores holds
// the pixels (and, for 8-bit files, the colour table) that an independent decoder reads from
// them; extracted again as BMP and stored once more, the record comes back byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "picture_bytes.h"
#include "tool_fixture.h"

namespace {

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

// The files whose every channel has 8 bits; narrower channels are widened differently by
// different decoders.
std::vector<std::string> FullColourFixtures() {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(BALEWORTH_BMP_FIXTURES)) {
    if (item.path().extension() != ".bmp") continue;
    const std::string name = item.path().stem().string();
    const Expected expected = ReadExpected(name);
    if (expected.channelBits[0] == 8 && expected.channelBits[1] == 8 && expected.channelBits[2] == 8) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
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
      ASSERT_EQ(RecordPixel(record, x, y), expected.pixels[y * expected.width + x]) << x << "," << y;
    }
  }

  const ProcessResult extracted =
      RunProcess(BuiltExecutable("baleworth-lod"), {"extract", Archive(), "--into", "out", "picture.pcx"}, WorkFolder());
  ASSERT_EQ(extracted.exitCode, 0) << extracted.standardError;
  fs::rename(WorkFile("out/picture.bmp"), WorkFile("again.bmp"));
  Store("again.bmp");
  EXPECT_EQ(StoredRecord("again.pcx"), record);
  EXPECT_EQ(StoredType("again.pcx"), StoredType("picture.pcx"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpFixtureRouteTest, ::testing::ValuesIn(FullColourFixtures()),
                         [](const auto& info) { return info.param; });

}  // namespace
