// BMP pictures dropped on the tool: stored as picture records under the name with ".pcx".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "archive_builder.h"
#include "bmp_file_builder.h"
#include "picture_bytes.h"
#include "tool_fixture.h"

namespace picture_route_test {

using namespace testing_support;
namespace fs = std::filesystem;

// The picture every fixture holds. 8 bits, 3 x 2: top row indices 5 6 7, bottom row 8 9 10.
// 24 bits, 2 x 2: top row (blue, green, red) 1 2 3 and 4 5 6, bottom row 7 8 9 and 10 11 12.
const Bytes kTable = ColourTable(256);
const Bytes kRowsBottomUp8 = {8, 9, 10, 0, 5, 6, 7, 0};
const Bytes kRowsTopDown8 = {5, 6, 7, 0, 8, 9, 10, 0};
const Bytes kRowsBottomUp24 = {7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
const Bytes kRowsTopDown24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
// Absolute blocks of three, end of line, end of bitmap.
const Bytes kRle8BottomUp = {0, 3, 8, 9, 10, 0, 0, 0, 0, 3, 5, 6, 7, 0, 0, 1};
const Bytes kRle8TopDown = {0, 3, 5, 6, 7, 0, 0, 0, 0, 3, 8, 9, 10, 0, 0, 1};

// Triple i is the colour table's entry i as red, green, blue.
Bytes Record8() {
  Bytes record = Concat({RecordHeader(6, 3, 2), {5, 6, 7, 8, 9, 10}});
  for (std::size_t i = 0; i < 256; ++i) {
    record.insert(record.end(), {kTable[4 * i + 2], kTable[4 * i + 1], kTable[4 * i]});
  }
  return record;
}

Bytes Record24() { return Concat({RecordHeader(12, 2, 2), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}); }

// A file cut short inside its pixel data loads; the bytes it lacks are zero.
Bytes CutShort(Bytes pixels, std::size_t missing) {
  pixels.resize(pixels.size() - missing);
  return pixels;
}

Bytes Record8TopRowZero() {
  Bytes record = Record8();
  std::fill_n(record.begin() + RecordHeader(6, 3, 2).size(), 3, 0);
  return record;
}

Bytes Record24LastByteZero() { return Concat({RecordHeader(12, 2, 2), {1, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11, 12}}); }

struct PictureCase {
  std::string name;
  Bytes file;
  std::int32_t type;
  Bytes record;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class PictureRouteTest : public ToolFixture {
 protected:
  std::string BackupFolder() const { return Archive() + " Backup"; }

  // The archive holds one entry; the caller has checked that.
  const ParsedEntry& OnlyEntry(const ParsedArchive& archive) const {
    EXPECT_EQ(CheckArchive(archive), "");
    return archive.entries.front();
  }
};

class PictureFileTest : public PictureRouteTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureFileTest, IsStoredAsAPictureRecordNamedPcx) {
  fs::create_directory(WorkFile("Art"));
  PutInput("Art/Tree.BMP", GetParam().file);
  Store((fs::path("Art") / "Tree.BMP").string());
  const ParsedArchive archive = ReadArchive();
  ASSERT_EQ(archive.entries.size(), 1u);
  const ParsedEntry& entry = OnlyEntry(archive);
  EXPECT_EQ(entry.name, "Tree.pcx");
  EXPECT_EQ(entry.type, GetParam().type);
  EXPECT_EQ(EntryData(archive, entry), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PictureFileTest,
    ::testing::Values(
        PictureCase{"EightBitsBottomUp", BmpFile({.width = 3, .height = 2}, kTable, kRowsBottomUp8), 16, Record8()},
        PictureCase{"EightBitsTopDown", BmpFile({.width = 3, .height = -2}, kTable, kRowsTopDown8), 16, Record8()},
        PictureCase{"EightBitsRunLength", BmpFile({.width = 3, .height = 2, .compression = 1}, kTable, kRle8BottomUp),
                    16, Record8()},
        PictureCase{"EightBitsRunLengthTopDown",
                    BmpFile({.width = 3, .height = -2, .compression = 1}, kTable, kRle8TopDown), 16, Record8()},
        PictureCase{"TwentyFourBitsBottomUpWithoutImageSize",
                    BmpFile({.width = 2, .height = 2, .bitCount = 24}, {}, kRowsBottomUp24), 17, Record24()},
        PictureCase{"TwentyFourBitsTopDown", BmpFile({.width = 2, .height = -2, .bitCount = 24}, {}, kRowsTopDown24),
                    17, Record24()},
        PictureCase{"EightBitsWithoutTheTopRow",
                    BmpFile({.width = 3, .height = 2}, kTable, CutShort(kRowsBottomUp8, 4)), 16, Record8TopRowZero()},
        PictureCase{"TwentyFourBitsWithoutTheLastPixelByte",
                    BmpFile({.width = 2, .height = 2, .bitCount = 24}, {}, CutShort(kRowsBottomUp24, 3)), 17,
                    Record24LastByteZero()}),
    [](const auto& info) { return info.param.name; });

// Entry names compare without regard to case: the old picture is backed up under the name
// passed in, as a BMP file, and the entry takes the new name.
TEST_F(PictureRouteTest, ReplacesAPictureOfTheSameNameAndBacksItUp) {
  PutInput("tree.bmp", BmpFile({.width = 3, .height = 2}, kTable, kRowsBottomUp8));
  Store("tree.bmp");
  PutInput("Tree.BMP", BmpFile({.width = 2, .height = 2, .bitCount = 24}, {}, kRowsBottomUp24));
  Store("Tree.BMP");
  const ParsedArchive archive = ReadArchive();
  ASSERT_EQ(archive.entries.size(), 1u);
  const ParsedEntry& entry = OnlyEntry(archive);
  EXPECT_EQ(entry.name, "Tree.pcx");
  EXPECT_EQ(entry.type, 17);
  EXPECT_EQ(EntryData(archive, entry), Record24());
  const Bytes backup = ReadAll((fs::path(BackupFolder()) / "Tree.bmp").string());
  ASSERT_GE(backup.size(), 2u);
  EXPECT_EQ(Text(Bytes(backup.begin(), backup.begin() + 2)), "BM");
}

TEST_F(PictureRouteTest, NoBackupReplacesThePictureWithoutOne) {
  PutInput("tree.bmp", BmpFile({.width = 3, .height = 2}, kTable, kRowsBottomUp8));
  Store("tree.bmp");
  PutInput("tree.bmp", BmpFile({.width = 2, .height = 2, .bitCount = 24}, {}, kRowsBottomUp24));
  ASSERT_EQ(Run({"/Silent", "/nobackup", "tree.bmp"}).standardError, "");
  const ParsedArchive archive = ReadArchive();
  ASSERT_EQ(archive.entries.size(), 1u);
  EXPECT_EQ(EntryData(archive, OnlyEntry(archive)), Record24());
  EXPECT_FALSE(fs::exists(BackupFolder()));
}

// Refused by the reader before the loader runs, and refused by the loader itself.
TEST_F(PictureRouteTest, APictureThatDoesNotDecodeStoresNothingAndBacksNothingUp) {
  constexpr std::int32_t kData = 320092;
  Bytes before = BuildArchive({{"x.pcx", kData, 4, 16}}, kData + 4);
  PutBytes(before, kData, ToBytes("old!"));
  WriteAll(Archive(), before);
  for (const Bytes& input : {BmpFile({.width = 3, .height = -2, .offBits = 20}, {}, kRowsTopDown8),
                             ToBytes("not a picture at all, but long enough to be read as one")}) {
    PutInput("x.bmp", input);
    const ProcessResult result = Run({"/Silent", "x.bmp"});
    EXPECT_EQ(result.standardError.rfind("Bitmap image is not valid at ", 0), 0u) << result.standardError;
    EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
    EXPECT_EQ(ReadAll(Archive()), before);
    EXPECT_FALSE(fs::exists(BackupFolder()));
  }
}

}  // namespace picture_route_test
