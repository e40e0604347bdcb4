// PCX pictures dropped on the tool: decoded by the PCX codec and stored as picture records
// under the name with ".pcx", 16 colours as 24-bit records, 256 colours as 8-bit ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "archive_builder.h"
#include "bmp_file_builder.h"
#include "picture_bytes.h"
#include "tool_fixture.h"

namespace pcx_route_test {

using namespace testing_support;
namespace fs = std::filesystem;

Bytes PcxHeader(std::uint8_t bits, std::uint8_t planes, std::uint16_t width, std::uint16_t height,
                std::uint16_t bytesPerLine) {
  Bytes header(128);
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = bits;
  header[8] = static_cast<std::uint8_t>(width - 1);
  header[10] = static_cast<std::uint8_t>(height - 1);
  header[65] = planes;
  header[66] = static_cast<std::uint8_t>(bytesPerLine);
  return header;
}

// 2 x 2, 16 colours: header palette entry i is (i, 2i, 3i); pixels 1 2 / 4 15. Plane k holds bit k.
Bytes SixteenColourFile() {
  Bytes header = PcxHeader(1, 4, 2, 2, 2);
  for (std::uint8_t i = 0; i < 16; ++i) {
    header[16 + 3 * i] = i;
    header[17 + 3 * i] = static_cast<std::uint8_t>(2 * i);
    header[18 + 3 * i] = static_cast<std::uint8_t>(3 * i);
  }
  return Concat({header, {0x80, 0, 0x40, 0, 0, 0, 0, 0}, {0x40, 0, 0x40, 0, 0xC1, 0xC0, 0, 0x40, 0}});
}

// The picture record keeps blue, green, red per pixel, top row first.
Bytes SixteenColourRecord() { return Concat({RecordHeader(12, 2, 2), {3, 2, 1, 6, 4, 2, 12, 8, 4, 45, 30, 15}}); }

// 3 x 1, 256 colours: palette entry i is (i, 255 - i, 7).
Bytes Palette() {
  Bytes palette;
  for (int i = 0; i < 256; ++i)
    palette.insert(palette.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
  return palette;
}

Bytes PaletteColourFile() { return Concat({PcxHeader(8, 1, 3, 1, 4), {9, 0xC2, 0xD0, 0}, {12}, Palette()}); }
Bytes PaletteColourRecord() { return Concat({RecordHeader(3, 3, 1), {9, 0xD0, 0xD0}, Palette()}); }

class PcxRouteTest : public ToolFixture {};

TEST_F(PcxRouteTest, StoresSixteenColoursAs24BitAnd256ColoursAs8Bit) {
  const struct {
    const char* input;
    Bytes file;
    const char* entry;
    std::int32_t type;
    Bytes record;
  } cases[] = {
      {"Sky.PCX", SixteenColourFile(), "Sky.pcx", 17, SixteenColourRecord()},
      {"Sea.pcx", PaletteColourFile(), "Sea.pcx", 16, PaletteColourRecord()},
  };
  for (const auto& c : cases) {
    PutInput(c.input, c.file);
    Store(c.input);
  }
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  ASSERT_EQ(archive.entries.size(), 2u);
  for (const auto& c : cases) {
    const auto entry = std::find_if(archive.entries.begin(), archive.entries.end(),
                                    [&](const ParsedEntry& e) { return e.name == c.entry; });
    ASSERT_NE(entry, archive.entries.end()) << c.entry;
    EXPECT_EQ(entry->type, c.type) << c.entry;
    EXPECT_EQ(EntryData(archive, *entry), c.record) << c.entry;
  }
}

// Files whose run-length data goes on for megabytes after the rows: the tool once decoded
// all of it first, about 31 bytes for every 2 it read.
TEST_F(PcxRouteTest, DataPastTheLastRowChangesNothingStored) {
  Bytes runsOf63Zeros;
  for (int i = 0; i < 1000 * 1000; ++i) runsOf63Zeros.insert(runsOf63Zeros.end(), {0xFF, 0x00});
  const Bytes sixteen = SixteenColourFile();
  const Bytes palette = PaletteColourFile();
  const struct {
    const char* input;
    Bytes file;
    Bytes record;
  } cases[] = {
      {"Sky.pcx", Concat({sixteen, runsOf63Zeros}), SixteenColourRecord()},
      {"Sea.pcx",
       Concat({Bytes(palette.begin(), palette.end() - 769), runsOf63Zeros, Bytes(palette.end() - 769, palette.end())}),
       PaletteColourRecord()},
  };
  for (const auto& c : cases) {
    PutInput(c.input, c.file);
    Store(c.input);
  }
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  for (const auto& c : cases) {
    const ParsedEntry* entry = FindParsed(archive, c.input);
    ASSERT_NE(entry, nullptr) << c.input;
    EXPECT_EQ(EntryData(archive, *entry), c.record) << c.input;
  }
}

// A window with Xmax = Xmin - 1 (or the same for Y) is empty, but its other side is kept.
TEST_F(PcxRouteTest, AnEmptyWindowKeepsItsOtherSideInTheRecord) {
  Bytes noColumns = PaletteColourFile();
  noColumns[4] = 1;  // Xmin 1, Xmax 0
  noColumns[8] = 0;
  Bytes noRows = SixteenColourFile();
  noRows[6] = 1;  // Ymin 1, Ymax 0
  noRows[10] = 0;
  const struct {
    const char* input;
    Bytes file;
    std::int32_t type;
    Bytes record;
  } cases[] = {
      // The load stops before the palette block, so the picture has no colours.
      {"Sea.pcx", noColumns, 16, Concat({RecordHeader(0, 0, 1), Bytes(768, 0)})},
      {"Sky.pcx", noRows, 17, RecordHeader(0, 2, 0)},
  };
  for (const auto& c : cases) {
    PutInput(c.input, c.file);
    Store(c.input);
  }
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  for (const auto& c : cases) {
    const ParsedEntry* entry = FindParsed(archive, c.input);
    ASSERT_NE(entry, nullptr) << c.input;
    EXPECT_EQ(entry->type, c.type) << c.input;
    EXPECT_EQ(EntryData(archive, *entry), c.record) << c.input;
  }
}

TEST_F(PcxRouteTest, ABrokenFileReportsTheCodecsMessageAndStoresNothing) {
  constexpr std::int32_t kData = 320092;
  Bytes before = BuildArchive({{"x.pcx", kData, 4, 16}}, kData + 4);
  PutBytes(before, kData, ToBytes("old!"));
  WriteAll(Archive(), before);
  Bytes badMarker = PaletteColourFile();
  badMarker[badMarker.size() - 769] = 13;
  const struct {
    Bytes file;
    const char* message;
  } cases[] = {
      {ToBytes("a text file named like a picture"), "PCX: Invalid PCX file"},
      {PcxHeader(4, 1, 2, 1, 2), "PCX: Unknown format"},
      {badMarker, "PCX: Unable to retrieve palette"},
  };
  for (const auto& c : cases) {
    PutInput("x.pcx", c.file);
    const ProcessResult result = Run({"/Silent", "x.pcx"});
    EXPECT_EQ(result.standardError.rfind(std::string(c.message) + " at ", 0), 0u) << result.standardError;
    EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
    EXPECT_EQ(ReadAll(Archive()), before);
    EXPECT_FALSE(fs::exists(Archive() + " Backup"));
  }
}

}  // namespace pcx_route_test
