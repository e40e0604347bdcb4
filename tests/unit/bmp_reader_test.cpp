// The bitmap's BMP loader on files written byte by byte: every header length, bit count and
// row order, bit-field masks, run-length data and its bounds, the colour table, and the
// headers and streams it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "os/os.h"
#include "rtl/bitmap.h"
#include "rtl/exception.h"
#include "rtl/graphic_error.h"
#include "rtl/palette.h"
#include "tests/unit/bmp_reader_builder.h"
#include "tests/unit/largest_allocation.h"

namespace bmp_reader_test {

using bmp_test::BmpLayout;
using bmp_test::Build;
using bmp_test::Bytes;
using bmp_test::Colour;
using bmp_test::ReadOnlyStream;
using bmp_test::Rows;
using rtl::TBitmap;
using rtl::TPixelFormat;

// Each call wraps the bytes in a new stream, while the bitmap comes from the caller, so a test can
// load a second file over an earlier picture and check what is left of it.
void Load(TBitmap& bitmap, const Bytes& file) {
  ReadOnlyStream stream(file);
  bitmap.LoadFromStream(stream);
}

// Copies the full stride, padding included, so comparisons also cover the bytes after the last
// pixel, and the copy outlives a later load into the same bitmap.
Bytes Row(const TBitmap& bitmap, std::int32_t y) {
  const std::uint8_t* row = bitmap.ScanLine(y);
  return Bytes(row, row + bitmap.RowStride());
}

// Rows from the top, each as many bytes as the bitmap's padded row.
std::vector<Bytes> RowsOf(const TBitmap& bitmap) {
  std::vector<Bytes> rows;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) rows.push_back(Row(bitmap, y));
  return rows;
}

// Keeps just the three channels, in palette order, so the result compares directly with a layout's
// colours. The depths without a table expect an empty list here.
std::vector<Colour> PaletteOf(const TBitmap& bitmap) {
  std::vector<Colour> colours;
  for (const os::PaletteEntry& e : rtl::PaletteEntriesOf(bitmap.Palette())) colours.push_back({e.red, e.green, e.blue});
  return colours;
}

// Every row padded to 4 bytes.
std::vector<Bytes> Padded(std::vector<Bytes> rows) {
  // Rounds the length up to a multiple of 4 and fills with zeros: 9 bytes give (9 + 3) / 4 * 4 =
  // 12, and 8 stay 8.
  for (Bytes& row : rows) row.resize((row.size() + 3) / 4 * 4, 0);
  return rows;
}

// Red and blue differ in each entry, so a loader that swapped them would turn {200, 10, 20} into
// {20, 10, 200} and fail the comparison.
const std::vector<Colour> kThreeColours = {{200, 10, 20}, {30, 40, 250}, {7, 8, 9}};

// Entry i is the grey (i, i, i), so a shifted or reordered table shows. The cast to a byte limits
// count to 256 before values repeat.
std::vector<Colour> Greys(int count) {
  std::vector<Colour> colours;
  for (int i = 0; i < count; ++i)
    colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
  return colours;
}

// Each header length gives the same two pictures: 8-bit with its colour table, and 24-bit.
class BmpHeaderLength : public testing::TestWithParam<std::uint32_t> {};

TEST_P(BmpHeaderLength, GivesTheSamePictures) {
  const std::uint32_t infoSize = GetParam();
  // Rows of 3 bytes are not a multiple of 4, so a wrong stride would misplace the second row. The
  // indexes stay within the three colours.
  const std::vector<Bytes> indexRows = {{0, 1, 2}, {2, 2, 1}};
  BmpLayout indexed;
  indexed.infoSize = infoSize;
  indexed.width = 3;
  indexed.height = 2;
  indexed.bitCount = 8;
  // The OS/2 header has no count of colours: its table is always full.
  indexed.colours = kThreeColours;
  if (infoSize == 12) {
    // Appends 253 default colours after the three, and the palette is expected to return all 256
    // of them.
    indexed.colours.resize(256);
  } else {
    // Gives the table's real length; without it an 8-bit header stands for 256 colours.
    indexed.clrUsed = 3;
  }
  indexed.pixels = Rows(indexRows);
  TBitmap bitmap;
  Load(bitmap, Build(indexed));
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf8bit);
  EXPECT_EQ(RowsOf(bitmap), Padded(indexRows));
  std::vector<Colour> expected = indexed.colours;
  EXPECT_EQ(PaletteOf(bitmap), expected);

  const std::vector<Bytes> colourRows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
  BmpLayout trueColour;
  trueColour.infoSize = infoSize;
  trueColour.width = 3;
  trueColour.height = 2;
  trueColour.pixels = Rows(colourRows);
  // Loads over the 8-bit picture on purpose: format, rows and palette must all come from the
  // second file, with nothing kept from the first.
  Load(bitmap, Build(trueColour));
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf24bit);
  EXPECT_EQ(RowsOf(bitmap), Padded(colourRows));
  EXPECT_EQ(bitmap.Palette(), 0) << "the 8-bit picture's palette went with it";
}

// These are the lengths the loader accepts. FailureCases holds two that it refuses, 20 and 2000.
INSTANTIATE_TEST_SUITE_P(Lengths, BmpHeaderLength, testing::Values(12u, 40u, 52u, 56u, 108u, 124u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                           return "Bytes" + std::to_string(info.param);
                         });

// One bit count with a three-row picture and the pixel format it must load as. The colours are
// both what the file stores and what the palette must hold; they stay empty for the depths without
// a table.
struct DepthCase {
  const char* name;
  std::uint16_t bitCount;
  std::int32_t width;
  TPixelFormat format;
  std::vector<Colour> colours;
  std::vector<Bytes> rows;  // top first, as stored
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure,
// instead of a dump of the struct's bytes.
void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

// The bool chooses the row order in the file: true stores the top row first.
class BmpBitCount : public testing::TestWithParam<std::tuple<DepthCase, bool>> {};

TEST_P(BmpBitCount, RowsLandTopFirstInTheFilesOwnLayout) {
  const auto& [c, topDown] = GetParam();
  BmpLayout layout;
  layout.width = c.width;
  // A negative height marks a file stored top row first. The bitmap must still report a height of
  // 3.
  layout.height = topDown ? -3 : 3;
  layout.bitCount = c.bitCount;
  layout.colours = c.colours;
  // The storage order follows the sign of the height, so the same expected rows hold for both
  // orders. Changing one without the other would turn the picture upside down.
  layout.pixels = Rows(c.rows, topDown);
  TBitmap bitmap;
  Load(bitmap, Build(layout));
  EXPECT_EQ(bitmap.Width(), c.width);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(bitmap.PixelFormat(), c.format);
  EXPECT_EQ(RowsOf(bitmap), Padded(c.rows));
  EXPECT_EQ(PaletteOf(bitmap), c.colours);
}

// Combine runs each of the six depths in both row orders, 12 tests in all. The widths leave partly
// used bytes where the depth allows it: 9 pixels of 1 bit take two bytes, the second holding one
// pixel in its top bit (0x80), and 3 pixels of 4 bits end in a zero low nibble (0x30).
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpBitCount,
    testing::Combine(
        testing::Values(
            DepthCase{
                "OneBit", 1, 9, rtl::pf1bit, {{0, 0, 0}, {255, 255, 255}}, {{0xA5, 0x80}, {0x5A, 0x00}, {0xFF, 0x80}}},
            DepthCase{"FourBit", 4, 3, rtl::pf4bit, Greys(16), {{0x12, 0x30}, {0xFE, 0xD0}, {0x00, 0xF0}}},
            DepthCase{"EightBit",
                      8,
                      5,
                      rtl::pf8bit,
                      Greys(256),
                      {{1, 2, 3, 4, 5}, {250, 251, 252, 253, 254}, {9, 0, 9, 0, 9}}},
            // 16 bits without masks are 5-5-5.
            DepthCase{"SixteenBit",
                      16,
                      3,
                      rtl::pf15bit,
                      {},
                      {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {0xFF, 0x7F, 0, 0, 1, 1}}},
            DepthCase{"TwentyFourBit",
                      24,
                      2,
                      rtl::pf24bit,
                      {},
                      {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}}},
            DepthCase{"ThirtyTwoBit",
                      32,
                      2,
                      rtl::pf32bit,
                      {},
                      {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}, {17, 18, 19, 20, 21, 22, 23, 24}}}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<DepthCase, bool>>& info) {
      // The row order goes into the name, as in OneBitTopDown, because test names within a suite
      // must be unique.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "TopDown" : "BottomUp");
    });

// One stored pixel, the masks that describe it, and what the bitmap must hold after loading. Where
// the format already suits the masks the bytes stay as they are; otherwise they are converted.
struct MaskCase {
  const char* name;
  std::uint32_t infoSize;
  std::uint16_t bitCount;
  // Red, green and blue in that order, then alpha where the case has one.
  std::vector<std::uint32_t> masks;
  Bytes pixel;  // one pixel as stored
  TPixelFormat format;
  Bytes expected;  // the bitmap's bytes for it
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.name; }

class BmpBitFields : public testing::TestWithParam<MaskCase> {};

// Loads a picture one pixel wide and two rows high: the case's pixel on top and a zero pixel
// below. The zero row shows that conversion adds nothing of its own, such as a filled fourth byte.
TEST_P(BmpBitFields, MasksPlaceTheChannels) {
  const MaskCase& c = GetParam();
  BmpLayout layout;
  layout.infoSize = c.infoSize;
  layout.width = 1;
  layout.height = -2;
  layout.bitCount = c.bitCount;
  // Compression 3 is the bit-fields kind, which makes the loader take the channel positions from
  // the masks.
  layout.compression = 3;
  layout.masks = c.masks;
  Bytes zero(c.pixel.size(), 0);
  layout.pixels = Rows({c.pixel, zero}, true);
  TBitmap bitmap;
  Load(bitmap, Build(layout));
  EXPECT_EQ(bitmap.PixelFormat(), c.format);
  const Bytes top = Row(bitmap, 0);
  // Compares just the pixel's own bytes, since the row is longer: a 16-bit pixel fills 2 bytes of
  // a 4-byte stride.
  EXPECT_EQ(Bytes(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected);
  const Bytes bottom = Row(bitmap, 1);
  EXPECT_EQ(Bytes(bottom.begin(), bottom.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
            Bytes(c.expected.size(), 0));
}

// Expected pixels are in the bitmap's order of blue, green, red. In SwappedRedAndBlue the stored
// bytes form 0x44332211; the red mask 0xFF picks 0x11, green 0x22 and blue 0x33, which gives 33 22
// 11 and the fourth byte 44 unchanged. TenTenTen has no alpha mask, and its fourth byte comes out
// 0.
INSTANTIATE_TEST_SUITE_P(
    Masks, BmpBitFields,
    testing::Values(
        MaskCase{
            "SixFiveFiveAfterTheHeader", 40, 16, {0xF800, 0x07E0, 0x001F}, {0x34, 0x12}, rtl::pf16bit, {0x34, 0x12}},
        MaskCase{"FiveFiveFiveInAVersion4Header",
                 108,
                 16,
                 {0x7C00, 0x03E0, 0x001F},
                 {0x34, 0x12},
                 rtl::pf15bit,
                 {0x34, 0x12}},
        // An alpha bit beside 5-5-5 colours keeps the 15-bit layout.
        MaskCase{"AlphaBitBesideFiveFiveFive",
                 124,
                 16,
                 {0x7C00, 0x03E0, 0x001F, 0x8000},
                 {0x34, 0x92},
                 rtl::pf15bit,
                 {0x34, 0x92}},
        MaskCase{"SixFiveFiveIn56Bytes", 56, 16, {0xF800, 0x07E0, 0x001F, 0}, {0xFF, 0xFF}, rtl::pf16bit, {0xFF, 0xFF}},
        // 0x0F80 under 4-4-4 masks: red 15, green 8, blue 0, each widened by repeating its bits.
        MaskCase{"FourFourFourBecomesTwentyFourBit",
                 52,
                 16,
                 {0x0F00, 0x00F0, 0x000F},
                 {0x80, 0x0F},
                 rtl::pf24bit,
                 {0x00, 0x88, 0xFF}},
        MaskCase{"EightEightEightKeepsItsFourthByte",
                 124,
                 32,
                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                 {1, 2, 3, 4},
                 rtl::pf32bit,
                 {1, 2, 3, 4}},
        MaskCase{"SwappedRedAndBlue",
                 124,
                 32,
                 {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                 {0x11, 0x22, 0x33, 0x44},
                 rtl::pf32bit,
                 {0x33, 0x22, 0x11, 0x44}},
        // Red 0x3FF, green 0x200, blue 0x001 in 10 bits each: their high 8 bits.
        MaskCase{"TenTenTen",
                 40,
                 32,
                 {0x3FF00000, 0x000FFC00, 0x000003FF},
                 {0x01, 0x00, 0xF8, 0x3F},
                 rtl::pf32bit,
                 {0x00, 0x80, 0xFF, 0x00}}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// A run-length command stream and the exact memory it must produce. The rows are written out with
// their padding because runs can write into it, so Padded would give the wrong expectation.
struct RunLengthCase {
  const char* name;
  std::uint16_t bitCount;
  std::int32_t width;
  std::int32_t height;  // negative: top row first
  Bytes data;
  std::vector<Bytes> rows;  // the bitmap's rows from the top, padding included
};

void PrintTo(const RunLengthCase& c, std::ostream* out) { *out << c.name; }

class BmpRunLength : public testing::TestWithParam<RunLengthCase> {};

TEST_P(BmpRunLength, ExpandsWithinTheImage) {
  const RunLengthCase& c = GetParam();
  BmpLayout layout;
  layout.infoSize = 124;
  layout.width = c.width;
  layout.height = c.height;
  layout.bitCount = c.bitCount;
  // Compression 1 is the 8-bit run-length form and 2 the 4-bit one. Each is valid with its own bit
  // count alone; FailureCases has the two mismatches.
  layout.compression = c.bitCount == 8 ? 1 : 2;
  layout.colours = Greys(c.bitCount == 8 ? 256 : 16);
  // The commands go in as they are, not through Rows, because they carry their own line ends and
  // are not padded per row.
  layout.pixels = c.data;
  TBitmap bitmap;
  Load(bitmap, Build(layout));
  EXPECT_EQ(bitmap.PixelFormat(), c.bitCount == 8 ? rtl::pf8bit : rtl::pf4bit);
  EXPECT_EQ(PaletteOf(bitmap), layout.colours);
  EXPECT_EQ(RowsOf(bitmap), c.rows);
}

// A pair is a count and a value; a count of 0 makes the second byte a command: 0 ends the line, 1
// ends the bitmap, 2 moves by the next two bytes, and 3 or more copies that many pixels, padded to
// an even byte count. In EightBitRunContinuesIntoTheNextRow, {6, 1} fills the 4 bytes of the
// bottom row and 2 of the row above. In FourBitOddAbsoluteBlockIsPadded, five nibbles take three
// bytes, 0xEE is skipped, and the run of 7s starts in the low nibble, giving 0x57, 0x70.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRunLength,
    testing::Values(
        // 8 bits: rows of 3 pixels take 4 bytes, and runs go on through the padding.
        RunLengthCase{"EightBitRunContinuesIntoTheNextRow", 8, 3, 2, {6, 1, 0, 1}, {{1, 1, 0, 0}, {1, 1, 1, 1}}},
        RunLengthCase{"EightBitRunIsCutAtTheImageEnd", 8, 3, 2, {4, 5, 255, 7, 2, 9}, {{7, 7, 7, 7}, {5, 5, 5, 5}}},
        RunLengthCase{"EightBitEndOfLineAndDelta",
                      8,
                      4,
                      3,
                      {2, 5, 0, 0, 0, 2, 1, 1, 1, 9, 0, 1},
                      {{0, 9, 0, 0}, {0, 0, 0, 0}, {5, 5, 0, 0}}},
        RunLengthCase{
            "EightBitOddAbsoluteBlockIsPadded", 8, 5, 1, {0, 3, 1, 2, 3, 0xEE, 2, 4, 0, 1}, {{1, 2, 3, 4, 4, 0, 0, 0}}},
        RunLengthCase{"EightBitAbsoluteBlockIsCutAtTheDataEnd", 8, 4, 1, {0, 5, 1, 2}, {{1, 2, 0, 0}}},
        RunLengthCase{"EightBitEndOfBitmapStops", 8, 2, 1, {1, 1, 0, 1, 1, 2}, {{1, 0, 0, 0}}},
        RunLengthCase{"EightBitDeltaWithoutItsBytesStops", 8, 2, 1, {1, 1, 0, 2, 5}, {{1, 0, 0, 0}}},
        RunLengthCase{"EightBitLoneTrailingByteIsIgnored", 8, 2, 1, {1, 1, 3}, {{1, 0, 0, 0}}},
        RunLengthCase{"EightBitDeltaPastTheEndStops", 8, 2, 2, {0, 2, 0, 5, 1, 9}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        RunLengthCase{"EightBitTopDownStartsAtTheTop", 8, 2, -2, {2, 1, 0, 0, 2, 2}, {{1, 1, 0, 0}, {2, 2, 0, 0}}},
        // Upward from the bottom row of a top-down file, a run reaches the row above it.
        RunLengthCase{"EightBitTopDownRunContinuesInMemoryOrder", 8, 2, -2, {0, 0, 6, 3}, {{3, 3, 0, 0}, {3, 3, 3, 3}}},
        RunLengthCase{"EightBitTopDownDeltaMovesDown",
                      8,
                      2,
                      -3,
                      {0, 2, 1, 1, 1, 5, 0, 1},
                      {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 0, 0, 0}}},
        RunLengthCase{"EightBitTopDownStopsBelowTheImage",
                      8,
                      2,
                      -2,
                      {1, 1, 0, 0, 1, 2, 0, 0, 0, 0, 1, 3},
                      {{1, 0, 0, 0}, {2, 0, 0, 0}}},
        // 4 bits: a run alternates its two nibbles; a row of 3 pixels holds 8 in memory.
        RunLengthCase{"FourBitRunAlternatesItsNibbles", 4, 5, 1, {5, 0x12, 0, 1}, {{0x12, 0x12, 0x10, 0x00}}},
        RunLengthCase{"FourBitRunContinuesIntoTheNextRow",
                      4,
                      3,
                      2,
                      {10, 0x9A, 0, 1},
                      {{0x9A, 0, 0, 0}, {0x9A, 0x9A, 0x9A, 0x9A}}},
        RunLengthCase{"FourBitOddAbsoluteBlockIsPadded",
                      4,
                      8,
                      1,
                      {0, 5, 0x12, 0x34, 0x50, 0xEE, 2, 0x77},
                      {{0x12, 0x34, 0x57, 0x70}}},
        RunLengthCase{"FourBitEndOfLineAndDelta",
                      4,
                      3,
                      3,
                      {1, 0x50, 0, 0, 0, 2, 2, 1, 1, 0x70, 0, 1},
                      {{0x00, 0x70, 0, 0}, {0, 0, 0, 0}, {0x50, 0, 0, 0}}},
        RunLengthCase{"FourBitRunIsCutAtTheImageEnd", 4, 1, 1, {255, 0x11, 1, 0x22}, {{0x11, 0x11, 0x11, 0x11}}}),
    [](const testing::TestParamInfo<RunLengthCase>& info) { return std::string(info.param.name); });

// With a count of 3 in the header the palette has exactly three entries; it is not filled up to
// the 256 that 8 bits could index.
TEST(BmpColourTable, AShortTableIsThePalette) {
  BmpLayout layout;
  layout.width = 2;
  layout.bitCount = 8;
  layout.clrUsed = 3;
  layout.colours = kThreeColours;
  layout.pixels = Rows({{2, 1}});
  TBitmap bitmap;
  Load(bitmap, Build(layout));
  EXPECT_EQ(PaletteOf(bitmap), kThreeColours);
  EXPECT_EQ(Row(bitmap, 0), (Bytes{2, 1, 0, 0}));
}

TEST(BmpColourTable, ATableRunningIntoThePixelsIsCutWhereThePixelsStart) {
  // A 4-bit header that implies 16 colours, with only two before the pixel data.
  BmpLayout layout;
  layout.width = 2;
  layout.bitCount = 4;
  // Two entries take 8 bytes where 16 would take 64. Reading the full table would swallow the
  // pixel byte 0x10 as part of a colour.
  layout.colours = {{1, 2, 3}, {4, 5, 6}};
  layout.pixels = Rows({{0x10}});
  TBitmap bitmap;
  Load(bitmap, Build(layout));
  EXPECT_EQ(PaletteOf(bitmap), layout.colours);
  EXPECT_EQ(Row(bitmap, 0), (Bytes{0x10, 0, 0, 0}));
}

TEST(BmpPixelOffset, BytesBeforeThePixelsAreSkippedAndAnOffsetInsideTheHeadersIsIgnored) {
  BmpLayout layout;
  layout.width = 1;
  layout.pixels = Rows({{7, 8, 9}});
  // The filler is 0xCC so that pixels read too early would show up in the row instead of 7, 8, 9.
  layout.gap = Bytes(70, 0xCC);
  TBitmap bitmap;
  Load(bitmap, Build(layout));
  EXPECT_EQ(Row(bitmap, 0), (Bytes{7, 8, 9, 0}));

  layout.gap.clear();
  // An offset of 0 points into the headers, so the loader has to take the pixels from where the
  // headers end. The gap is cleared first, because nothing would then tell the loader to skip it.
  layout.offBits = 0;
  Load(bitmap, Build(layout));
  EXPECT_EQ(Row(bitmap, 0), (Bytes{7, 8, 9, 0}));
}

// The loader must leave the stream just behind its own file, so that a caller can go on reading
// what follows. Both an uncompressed and a run-length picture are tried, since the size of their
// pixel data is found differently.
TEST(BmpStream, ReadsOneFileFromTheCurrentPositionAndStopsAfterIt) {
  BmpLayout rows;
  rows.width = 1;
  rows.pixels = Rows({{7, 8, 9}});
  BmpLayout runs;
  runs.width = 2;
  runs.bitCount = 8;
  runs.compression = 1;
  runs.colours = Greys(256);
  runs.pixels = {2, 5, 0, 1};
  for (const BmpLayout& layout : {rows, runs}) {
    const Bytes file = Build(layout);
    Bytes bytes(5, 0xAB);
    // Five bytes before the file and nine after it: starting at 0 instead of 5 would miss the
    // signature, and reading to the end of the stream would leave the position 9 too far.
    bytes.insert(bytes.end(), file.begin(), file.end());
    bytes.insert(bytes.end(), 9, 0xCD);
    ReadOnlyStream stream(bytes, 5);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(bitmap.Width(), layout.width);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(5 + file.size()));
  }
}

// Pins the sequence of read sizes, not just the picture, so a change in how the loader splits its
// reads fails here even if the pixels are right.
TEST(BmpStream, ReadsInOrderAndTheInfoHeaderInOneRead) {
  BmpLayout layout;
  layout.infoSize = 124;
  layout.width = 2;
  layout.bitCount = 8;
  layout.clrUsed = 3;
  layout.colours = kThreeColours;
  layout.gap = Bytes(10, 0);
  layout.pixels = Rows({{1, 2}});
  ReadOnlyStream stream(Build(layout));
  TBitmap bitmap;
  bitmap.LoadFromStream(stream);
  // Must stop the test when it fails, because the next check takes the first five entries. The
  // sixth read onwards is the pixel data.
  ASSERT_GE(stream.reads.size(), 6u);
  // For this layout the rest of the header is 124 - 4 = 120 bytes, and three table entries of 4
  // bytes make 12.
  EXPECT_EQ(std::vector<std::int32_t>(stream.reads.begin(), stream.reads.begin() + 5),
            (std::vector<std::int32_t>{14, 4, 120, 12, 10}))
      << "file header, header length, the rest of the header, colour table, gap";
  EXPECT_EQ(Row(bitmap, 0), (Bytes{1, 2, 0, 0}));
}

// An exhausted stream is not an error: it clears the bitmap. A picture with a palette is loaded
// first so that there is something to clear.
TEST(BmpStream, NothingLeftGivesAnEmptyBitmap) {
  TBitmap bitmap;
  BmpLayout layout;
  layout.bitCount = 8;
  layout.colours = kThreeColours;
  layout.pixels = Rows({{1}});
  Load(bitmap, Build(layout));
  // Without a palette at this point the later check for 0 would prove nothing.
  ASSERT_NE(bitmap.Palette(), 0);

  Load(bitmap, {});
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  EXPECT_EQ(bitmap.Palette(), 0);

  // The stream holds 20 bytes but stands at its end, so what counts is the bytes left and not the
  // stream's size.
  ReadOnlyStream atTheEnd(Bytes(20, 1), 20);
  bitmap.LoadFromStream(atTheEnd);
  EXPECT_TRUE(bitmap.Empty());
}

// Invalid stands for rtl::EInvalidGraphic, when the contents are refused, and ReadError for
// rtl::EReadError, when the stream runs out.
enum class Failure { Invalid, ReadError };

struct FailureCase {
  const char* name;
  Bytes file;
  Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The good file that the failure cases are derived from, and also the picture in the bitmap before
// each refused load. Its rows are 6 bytes, padded to 8.
BmpLayout Small24() {
  BmpLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.pixels = Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  return layout;
}

// Applies the change to the layout before the file is built. The pixels stay those of the 2 x 2
// picture unless the change replaces them, so a case can claim a huge image over a few bytes of
// data.
template <class Change>
Bytes Changed(Change change) {
  BmpLayout layout = Small24();
  change(layout);
  return Build(layout);
}

// Overwrites four bytes, lowest first, in a copy of the finished file. The cases use offset 14,
// where the info header's length follows the 14-byte file header. The caller must keep at + 4
// within the file.
Bytes WithU32At(Bytes file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return file;
}

// Cuts bytes from the end of a copy. drop must not exceed the file's size, as the subtraction is
// unsigned.
Bytes Truncated(Bytes file, std::size_t drop) {
  file.resize(file.size() - drop);
  return file;
}

// Each case changes as little as it can, so that the refusal has one cause. The split between the
// failures matters: a lone 'B' cannot hold the signature and is Invalid, while 'BM' followed by
// too few header bytes is a ReadError.
std::vector<FailureCase> FailureCases() {
  const Bytes good = Build(Small24());
  Bytes notBm = good;
  notBm[1] = 'A';
  return {
      {"NotStartingBM", notBm, Failure::Invalid},
      {"OneByte", {'B'}, Failure::Invalid},
      {"FileHeaderCutShort", {'B', 'M', 0, 0}, Failure::ReadError},
      {"ZeroWidth", Changed([](BmpLayout& s) { s.width = 0; }), Failure::Invalid},
      {"NegativeWidth", Changed([](BmpLayout& s) { s.width = -2; }), Failure::Invalid},
      {"ZeroHeight", Changed([](BmpLayout& s) { s.height = 0; }), Failure::Invalid},
      {"LowestHeight", Changed([](BmpLayout& s) { s.height = std::numeric_limits<std::int32_t>::min(); }),
       Failure::Invalid},
      {"ZeroBitCount", Changed([](BmpLayout& s) { s.bitCount = 0; }), Failure::Invalid},
      {"TwoBitCount", Changed([](BmpLayout& s) { s.bitCount = 2; }), Failure::Invalid},
      {"SixtyFourBitCount", Changed([](BmpLayout& s) { s.bitCount = 64; }), Failure::Invalid},
      {"TableOf257", Changed([](BmpLayout& s) { s.bitCount = 8, s.clrUsed = 257; }), Failure::Invalid},
      {"EightBitRunLengthOnFourBits", Changed([](BmpLayout& s) { s.bitCount = 4, s.compression = 1; }),
       Failure::Invalid},
      {"FourBitRunLengthOnEightBits", Changed([](BmpLayout& s) { s.bitCount = 8, s.compression = 2; }),
       Failure::Invalid},
      {"BitFieldsOnTwentyFourBits", Changed([](BmpLayout& s) {
         s.compression = 3, s.masks = {0xFF0000, 0xFF00, 0xFF};
       }),
       Failure::Invalid},
      {"EmbeddedJpeg", Changed([](BmpLayout& s) { s.compression = 4; }), Failure::Invalid},
      {"SplitMask", Changed([](BmpLayout& s) {
         // The red mask 0xF0F000 covers bits 12 to 15 and 20 to 23, with a hole between them.
         s.bitCount = 32, s.compression = 3, s.masks = {0xF0F000, 0xFF00, 0xFF};
       }),
       Failure::Invalid},
      {"MaskPastSixteenBits", Changed([](BmpLayout& s) {
         // The red mask 0x1F000 covers bits 12 to 16, and bit 16 lies outside a 16-bit pixel.
         s.bitCount = 16, s.compression = 3, s.masks = {0x1F000, 0x7E0, 0x1F};
       }),
       Failure::Invalid},
      {"HeaderLength20", WithU32At(good, 14, 20), Failure::Invalid},
      {"HeaderLength2000", WithU32At(good, 14, 2000), Failure::Invalid},
      {"HeaderLongerThanTheStream", Truncated(Changed([](BmpLayout& s) { s.infoSize = 124, s.pixels.clear(); }), 10),
       Failure::Invalid},
      {"ImagePast2GiB", Changed([](BmpLayout& s) { s.width = 0x7FFFFFFF, s.height = 0x7FFFFFFF, s.bitCount = 32; }),
       Failure::Invalid},
      // 16-bit 4-4-4 pixels that fit, but not once widened to 24 bits.
      {"WidenedImagePast2GiB", Changed([](BmpLayout& s) {
         // At 16 bits the image takes 60000 * 30000 = 1.8 billion bytes, under the limit of
         // 2147483647; at 24 bits it takes 90000 * 30000 = 2.7 billion.
         s.width = 30000, s.height = 30000, s.bitCount = 16, s.compression = 3, s.masks = {0xF00, 0xF0, 0xF};
       }),
       Failure::Invalid},
      {"RunLengthImageFarBeyondItsData", Changed([](BmpLayout& s) {
         // 40000 * 40000 is 1.6 billion bytes, within the size limit, so the refusal has to come
         // from comparing the image with its two bytes of data.
         s.width = 40000, s.height = 40000, s.bitCount = 8, s.compression = 1, s.pixels = {0, 1};
       }),
       Failure::Invalid},
      // A file cut short loads, but not when far more is missing than is there.
      {"MostOfThePixelsMissing",
       Changed([](BmpLayout& s) { s.width = 400, s.height = 400, s.bitCount = 8, s.pixels = Bytes(1000, 1); }),
       Failure::ReadError},
      {"HugeImageOnATinyStream", Changed([](BmpLayout& s) { s.width = 40000, s.height = 40000, s.bitCount = 8; }),
       Failure::ReadError},
      {"MasksMissing",
       Truncated(Changed([](BmpLayout& s) {
                   // The three masks take 12 bytes and the pixels are removed, so dropping 4 bytes
                   // cuts off the last mask.
                   s.bitCount = 16, s.compression = 3, s.masks = {0xF800, 0x7E0, 0x1F}, s.pixels.clear();
                 }),
                 4),
       Failure::ReadError},
      {"ColourTableMissing",
       Truncated(
           Changed([](BmpLayout& s) { s.bitCount = 8, s.clrUsed = 4, s.colours = kThreeColours, s.pixels.clear(); }),
           1),
       Failure::ReadError},
      {"PixelOffsetPastTheEnd", Changed([](BmpLayout& s) { s.offBits = 0xFFFFFFF0; }), Failure::ReadError},
  };
}

class BmpRefusedFile : public testing::TestWithParam<FailureCase> {};

// Starts from a loaded picture, so an empty bitmap afterwards shows that a failed load drops the
// old picture instead of keeping it or leaving half of the new one.
TEST_P(BmpRefusedFile, FailsWithItsMessageAndLeavesTheBitmapEmpty) {
  const FailureCase& c = GetParam();
  TBitmap bitmap;
  Load(bitmap, Build(Small24()));
  // Created after the good picture is loaded, so that the allocations of that load are not
  // measured.
  const largest_allocation::Watch allocations;
  try {
    Load(bitmap, c.file);
    // Records the failure without leaving the test, so the checks after the handlers still run. An
    // exception of another type passes both handlers and is reported by GoogleTest.
    ADD_FAILURE() << "loaded";
  } catch (const rtl::EInvalidGraphic& e) {
    EXPECT_EQ(c.failure, Failure::Invalid);
    EXPECT_EQ(e.Message(), "Bitmap image is not valid");
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(c.failure, Failure::ReadError);
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Palette(), 0);
  // Every buffer the reader takes is backed by bytes of the file, beyond a few kilobytes of bookkeeping.
  EXPECT_LE(allocations.Largest(), c.file.size() + 4096) << "memory was taken for an image the file cannot fill";
}

INSTANTIATE_TEST_SUITE_P(Files, BmpRefusedFile, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A file cut short inside its pixel data loads: the bytes there are the rows they reach, and the
// rest stays zero.
struct ShortPixelsCase {
  const char* name;
  // The complete file; the cut is made after building, so the header still promises the whole
  // picture.
  BmpLayout layout;
  std::size_t missing;      // bytes cut from the end of the file
  std::vector<Bytes> rows;  // the bitmap's rows from the top, padding included
};

void PrintTo(const ShortPixelsCase& c, std::ostream* out) { *out << c.name; }

// 5 x 3 pixels of 24 bits: rows of 15 bytes and one of padding, written bottom row first.
BmpLayout FiveByThree24() {
  BmpLayout layout;
  layout.width = 5;
  layout.height = 3;
  // The rows are listed from the top but stored bottom first, so 0x33 is last in the file and the
  // first row to lose bytes.
  layout.pixels = Rows({Bytes(15, 0x33), Bytes(15, 0x22), Bytes(15, 0x11)});
  return layout;
}

// 3 x 2 pixels of 8 bits with a grey table.
BmpLayout ThreeByTwo8(bool topDown = false) {
  BmpLayout layout;
  layout.width = 3;
  layout.height = topDown ? -2 : 2;
  layout.bitCount = 8;
  layout.colours = Greys(256);
  // The row order is passed along with the sign of the height; the two have to agree.
  layout.pixels = Rows({{1, 2, 3}, {4, 5, 6}}, topDown);
  return layout;
}

// 4 x 2 pixels, 4-bit run-length: a row of 1s, then a row of 2s, then the end of the bitmap.
BmpLayout FourByTwoRle4() {
  BmpLayout layout;
  layout.width = 4;
  layout.height = 2;
  layout.bitCount = 4;
  layout.compression = 2;
  layout.colours = Greys(16);
  // Each row is two commands of two bytes, so cutting 4 of the 8 bytes leaves {4, 0x11, 0, 0}: the
  // bottom row and its line end.
  layout.pixels = {4, 0x11, 0, 0, 4, 0x22, 0, 1};
  return layout;
}

std::vector<ShortPixelsCase> ShortPixelsCases() {
  // A row that received no bytes at all: 15 of pixels and one of padding, all zero.
  const Bytes full24(16, 0);
  auto row24 = [](std::uint8_t value) {
    Bytes row(15, value);
    row.push_back(0);
    return row;
  };
  Bytes topCut = row24(0x33);
  // Cutting 2 bytes removes the padding byte and the last colour byte of the top row, at index 14;
  // the 14 bytes before it must survive.
  topCut[14] = 0;
  // A 24-bit row takes 16 bytes and an 8-bit one 4, so 48 and 8 missing bytes remove the pixel
  // data completely. In the bottom-up files the cut reaches the top row first.
  return {
      {"TwentyFourBitsLastPaddingByte", FiveByThree24(), 1, {row24(0x33), row24(0x22), row24(0x11)}},
      {"TwentyFourBitsOnePixelByte", FiveByThree24(), 2, {topCut, row24(0x22), row24(0x11)}},
      {"TwentyFourBitsTheTopRow", FiveByThree24(), 16, {full24, row24(0x22), row24(0x11)}},
      {"TwentyFourBitsEveryRow", FiveByThree24(), 48, {full24, full24, full24}},
      {"EightBitsOneByte", ThreeByTwo8(), 2, {{1, 2, 0, 0}, {4, 5, 6, 0}}},
      {"EightBitsTheTopRow", ThreeByTwo8(), 4, {{0, 0, 0, 0}, {4, 5, 6, 0}}},
      {"EightBitsEveryRow", ThreeByTwo8(), 8, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      // Stored top row first, so the bottom row is the one cut.
      {"EightBitsTopDownTheBottomRow", ThreeByTwo8(true), 4, {{1, 2, 3, 0}, {0, 0, 0, 0}}},
      {"FourBitRunLengthTheSecondRow", FourByTwoRle4(), 4, {{0, 0, 0, 0}, {0x11, 0x11, 0, 0}}},
      {"FourBitRunLengthEveryRow", FourByTwoRle4(), 8, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
}

class BmpShortPixelData : public testing::TestWithParam<ShortPixelsCase> {};

// Even a file with no pixel bytes left loads here, since little is missing in absolute terms.
// MostOfThePixelsMissing is the other side of that rule: 1000 bytes for an image of 160000 is a
// read error.
TEST_P(BmpShortPixelData, LoadsWhatIsThereAndLeavesTheRestZero) {
  const ShortPixelsCase& c = GetParam();
  TBitmap bitmap;
  Load(bitmap, Truncated(Build(c.layout), c.missing));
  EXPECT_EQ(bitmap.Width(), c.layout.width);
  // The layout's height is negative for the top-down case, while the bitmap reports a positive
  // one.
  EXPECT_EQ(bitmap.Height(), std::abs(c.layout.height));
  EXPECT_EQ(RowsOf(bitmap), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Files, BmpShortPixelData, testing::ValuesIn(ShortPixelsCases()),
                         [](const testing::TestParamInfo<ShortPixelsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace bmp_reader_test
