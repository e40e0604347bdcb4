// The bitmap: its bottom-up (or, when asked, top-down) padded row layout, format changes to
// the same colours, the change notification and the BMP file it writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "os/os.h"
#include "rtl/bitmap.h"
#include "rtl/graphic_error.h"
#include "rtl/memory_stream.h"

namespace bitmap_test {

using rtl::TBitmap;
using rtl::TPixelFormat;
using Bytes = std::vector<std::uint8_t>;

// Makes a palette from entries given as red, green, blue and flags. The handle is not freed here;
// the tests pass it on to a bitmap through SetPalette.
os::PaletteHandle MakePalette(const std::vector<os::PaletteEntry>& entries) {
  const os::PaletteHandle palette =
      os::CreatePaletteFromEntries(entries.data(), static_cast<std::uint32_t>(entries.size()));
  EXPECT_NE(palette, 0);
  return palette;
}

// Copies the first count bytes of a row. A count below the stride leaves out the padding, and it
// must not be larger, as nothing checks it.
Bytes RowBytes(const TBitmap& bitmap, std::int32_t y, std::size_t count) {
  const std::uint8_t* row = bitmap.ScanLine(y);
  return Bytes(row, row + count);
}

// Overwrites only as many bytes as are given and leaves the rest of the row as it was. The bytes
// must fit in the stride.
void FillRow(TBitmap& bitmap, std::int32_t y, const Bytes& bytes) {
  std::memcpy(bitmap.ScanLine(y), bytes.data(), bytes.size());
}

// Reads a little-endian number, the byte order of BMP files: 36 04 00 00 in hex gives 0x436, or
// 1078. The highest byte is made unsigned before the shift, because a value of 0x80 or more would
// not fit a signed int.
std::uint32_t U32At(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t U16At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

Bytes Saved(TBitmap& bitmap) {
  rtl::TMemoryStream stream;
  bitmap.SaveToStream(stream);
  // The bytes are copied out, since the stream and its memory end with this function.
  return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

struct LayoutCase {
  const char* name;
  TPixelFormat format;
  std::int32_t width;
  std::int64_t stride;
};

class RowLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RowLayout, RowsLieBottomUpInOneBlockPaddedToFourBytes) {
  const LayoutCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  bitmap.SetSize(c.width, 3);
  ASSERT_EQ(bitmap.RowStride(), c.stride);
  // The bottom row has the lowest address, so the distances are measured from it: row 0 of three
  // lies two strides above.
  const std::uint8_t* last = bitmap.ScanLine(2);
  for (std::int32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(bitmap.ScanLine(y) - last, (2 - y) * c.stride) << "row " << y;
  }
  // A new image starts as zero bytes, padding included.
  EXPECT_EQ(RowBytes(bitmap, 0, static_cast<std::size_t>(c.stride)), Bytes(static_cast<std::size_t>(c.stride), 0));
  EXPECT_EQ(bitmap.ClipRect(), (rtl::TRect{0, 0, c.width, 3}));
}

// The stride is the row's bits rounded up to whole four-byte units. 33 pixels of one bit need 5
// bytes and take 8; three 24-bit pixels need 9 and take 12, while four need exactly 12 and get no
// padding. Fifteen-bit pixels are stored in 16 bits, so three of them take 6 bytes padded to 8.
INSTANTIATE_TEST_SUITE_P(Formats, RowLayout,
                         testing::Values(LayoutCase{"OneBit9Wide", rtl::pf1bit, 9, 4},
                                         LayoutCase{"OneBit33Wide", rtl::pf1bit, 33, 8},
                                         LayoutCase{"FourBit9Wide", rtl::pf4bit, 9, 8},
                                         LayoutCase{"EightBit5Wide", rtl::pf8bit, 5, 8},
                                         LayoutCase{"FifteenBit3Wide", rtl::pf15bit, 3, 8},
                                         LayoutCase{"SixteenBit2Wide", rtl::pf16bit, 2, 4},
                                         LayoutCase{"TwentyFourBit3Wide", rtl::pf24bit, 3, 12},
                                         LayoutCase{"TwentyFourBit4Wide", rtl::pf24bit, 4, 12},
                                         LayoutCase{"ThirtyTwoBit3Wide", rtl::pf32bit, 3, 12},
                                         // Device-dependent keeps 32 bits per pixel in memory.
                                         LayoutCase{"Device3Wide", rtl::pfDevice, 3, 12}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(Bitmap, ASizeOfZeroEmptiesTheImageAndItsRowsAreGone) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetSize(4, 4);
  EXPECT_FALSE(bitmap.Empty());
  // One side of zero is enough to empty the image, though the width is still 4.
  bitmap.SetSize(4, 0);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_THROW(bitmap.ScanLine(0), rtl::EInvalidGraphicOperation);
  bitmap.SetSize(2, 2);
  // Rows run from 0 to the height less one; both neighbours of that range are refused.
  EXPECT_THROW(bitmap.ScanLine(2), rtl::EInvalidGraphicOperation);
  EXPECT_THROW(bitmap.ScanLine(-1), rtl::EInvalidGraphicOperation);
  EXPECT_THROW(bitmap.SetSize(-1, 2), rtl::EInvalidGraphicOperation);
}

TEST(Bitmap, ImpossibleSizesAreRefusedBeforeAnyAllocation) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf32bit);
  EXPECT_THROW(bitmap.SetSize(0x7FFFFFFF, 0x7FFFFFFF), rtl::EInvalidGraphicOperation);
  // 2^32 pixels of four bytes are 2^34 bytes. Computed in 32 bits the product would wrap to zero
  // and look harmless, so the size has to be checked in wider arithmetic.
  EXPECT_THROW(bitmap.SetSize(0x10000, 0x10000), rtl::EInvalidGraphicOperation);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, ResizingKeepsTheOverlapAndClearsEverythingNew) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf4bit);
  bitmap.SetSize(3, 2);
  // The left pixel is in the high half of a byte: row 0 holds 1, 2, 3 and row 1 holds 4, 5, 6.
  FillRow(bitmap, 0, {0x12, 0x30});
  FillRow(bitmap, 1, {0x45, 0x60});
  // Shrinking to one pixel and growing again must not bring the dropped pixels back.
  bitmap.SetSize(1, 3);
  bitmap.SetSize(3, 3);
  // Pixel 1 is kept, but pixel 2 shared its byte and must have been cleared when the bitmap
  // shrank: 0x12 becomes 0x10. Copying whole bytes would have brought the 2 back.
  EXPECT_EQ(RowBytes(bitmap, 0, 2), (Bytes{0x10, 0x00}));
  EXPECT_EQ(RowBytes(bitmap, 1, 2), (Bytes{0x40, 0x00}));
  EXPECT_EQ(RowBytes(bitmap, 2, 2), (Bytes{0x00, 0x00}));
}

struct ConversionCase {
  const char* name;
  TPixelFormat from;
  std::int32_t width;
  Bytes row0;                           // row 1 stays all zero bytes
  Bytes expected0;                      // blue, green, red per pixel
  std::vector<std::uint8_t> zeroPixel;  // what an all-zero pixel becomes
};

// Entries are red, green, blue, flags, while 24-bit pixels are stored blue first. Entry 0
// therefore comes out as 30, 20, 10, which is what zero pixels become in the palette formats.
const std::vector<os::PaletteEntry> kPalette = {{10, 20, 30, 0}, {200, 100, 50, 0}, {1, 2, 3, 0}};

class FormatChange : public testing::TestWithParam<ConversionCase> {};

TEST_P(FormatChange, EveryPixelKeepsItsColourInTwentyFourBits) {
  const ConversionCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.from);
  // The true-colour formats get the palette as well, and their expected colours show that it has
  // no influence on them.
  bitmap.SetPalette(MakePalette(kPalette));
  bitmap.SetSize(c.width, 2);
  FillRow(bitmap, 0, c.row0);
  bitmap.SetPixelFormat(rtl::pf24bit);
  ASSERT_EQ(bitmap.PixelFormat(), rtl::pf24bit);
  EXPECT_EQ(RowBytes(bitmap, 0, c.expected0.size()), c.expected0);
  Bytes expected1;
  // Row 1 was left as zero bytes, so its result is the zero pixel's colour repeated across the
  // width.
  for (std::int32_t x = 0; x < c.width; ++x) expected1.insert(expected1.end(), c.zeroPixel.begin(), c.zeroPixel.end());
  EXPECT_EQ(RowBytes(bitmap, 1, expected1.size()), expected1);
}

// The one-bit byte 0xA0 is 1010 0000, indexes 1, 0, 1. In 5-6-5 the bytes 0x01, 0x84 form 0x8401,
// or red 16, green 32, blue 1. Red widens to 128 + 4 = 132, green to 128 + 2 = 130 and blue to 8,
// stored as 8, 130, 132. In 5-5-5, 0x403F gives red 132, green 8 and blue 255.
INSTANTIATE_TEST_SUITE_P(
    SourceFormats, FormatChange,
    testing::Values(
        ConversionCase{"OneBitPalette", rtl::pf1bit, 3, {0xA0}, {50, 100, 200, 30, 20, 10, 50, 100, 200}, {30, 20, 10}},
        // Index 5 lies past the palette's three entries: black.
        ConversionCase{"FourBitPalette", rtl::pf4bit, 3, {0x21, 0x50}, {3, 2, 1, 50, 100, 200, 0, 0, 0}, {30, 20, 10}},
        ConversionCase{"EightBitPalette", rtl::pf8bit, 3, {2, 0, 1}, {3, 2, 1, 30, 20, 10, 50, 100, 200}, {30, 20, 10}},
        // 5-6-5: white, pure red, pure green, then 16/32/1 widened by repeating the high bits.
        ConversionCase{"SixteenBit565",
                       rtl::pf16bit,
                       4,
                       {0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0x01, 0x84},
                       {255, 255, 255, 0, 0, 255, 0, 255, 0, 8, 130, 132},
                       {0, 0, 0}},
        // 5-5-5: white, then 16/1/31.
        ConversionCase{
            "FifteenBit555", rtl::pf15bit, 2, {0xFF, 0x7F, 0x3F, 0x40}, {255, 255, 255, 255, 8, 132}, {0, 0, 0}},
        ConversionCase{"ThirtyTwoBitDropsTheFourthByte",
                       rtl::pf32bit,
                       2,
                       {1, 2, 3, 99, 4, 5, 6, 77},
                       {1, 2, 3, 4, 5, 6},
                       {0, 0, 0}},
        ConversionCase{"DeviceDependent", rtl::pfDevice, 1, {7, 8, 9, 55}, {7, 8, 9}, {0, 0, 0}}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST(Bitmap, TrueColourIsNeverGuessedIntoPaletteIndexes) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetSize(2, 1);
  FillRow(bitmap, 0, {1, 2, 3, 4, 5, 6});
  // A refused change must leave both the format and the pixels as they were.
  EXPECT_THROW(bitmap.SetPixelFormat(rtl::pf8bit), rtl::EInvalidGraphicOperation);
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf24bit);
  EXPECT_EQ(RowBytes(bitmap, 0, 6), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(Bitmap, PaletteIndexesWidenUnchanged) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf4bit);
  bitmap.SetSize(3, 1);
  FillRow(bitmap, 0, {0x2F, 0x70});
  bitmap.SetPixelFormat(rtl::pf8bit);
  // Each half byte gets a byte of its own, the high half first: 0x2F, 0x70 becomes 2, 15, 7. No
  // palette is set, so the indexes themselves are carried over, not colours.
  EXPECT_EQ(RowBytes(bitmap, 0, 3), (Bytes{0x2, 0xF, 0x7}));
  // Back to 1 bit only while every index fits.
  EXPECT_THROW(bitmap.SetPixelFormat(rtl::pf1bit), rtl::EInvalidGraphicOperation);
  // Index 15 does not fit in one bit, so the change was refused and the eight-bit format stays.
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf8bit);
}

TEST(Bitmap, AFormatChangeOnAnEmptyBitmapOnlySetsTheLayoutOfTheNextImage) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetPixelFormat(rtl::pf1bit);  // nothing to convert, so nothing refused
  bitmap.SetSize(33, 1);
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf1bit);
  // The new format decides the layout: 33 one-bit pixels take 8 bytes, where 24-bit ones would
  // need 100.
  EXPECT_EQ(bitmap.RowStride(), 8);
}

TEST(Bitmap, TheSamePaletteHandedOverAgainIsKept) {
  TBitmap bitmap;
  const os::PaletteHandle palette = MakePalette(kPalette);
  bitmap.SetPalette(palette);
  // Replacing a palette with itself must not release it, or the bitmap would be left holding a
  // dead handle.
  bitmap.SetPalette(palette);
  EXPECT_EQ(bitmap.Palette(), palette);
  // With no entries asked for, the call reports how many there are; three means the handle is
  // still alive.
  EXPECT_EQ(os::ReadPaletteEntries(bitmap.Palette(), 0, 0, nullptr), 3u);
}

TEST(Bitmap, SavesAnEightBitBmpWithItsWholeColourTable) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetPalette(MakePalette(kPalette));
  bitmap.SetSize(3, 2);
  FillRow(bitmap, 0, {0, 1, 2});
  FillRow(bitmap, 1, {2, 2, 1});
  const Bytes file = Saved(bitmap);
  // The file header of 14 bytes, the info header of 40 and 256 colours of four bytes put the
  // pixels at 1078. All 256 are written although the palette has three entries.
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  // Each row is 3 pixels padded to 4 bytes, so the file is 1078 + 8 = 1086 bytes long.
  ASSERT_EQ(file.size(), offset + 2 * 4);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  // The fields are read at their places in the file: total size at 2, pixel offset at 10, info
  // header size at 14, then width, height, planes, depth, compression, image size and the number
  // of colours used.
  EXPECT_EQ(U32At(file, 2), file.size());
  EXPECT_EQ(U32At(file, 10), offset);
  EXPECT_EQ(U32At(file, 14), 40u);
  EXPECT_EQ(U32At(file, 18), 3u);
  EXPECT_EQ(U32At(file, 22), 2u);  // positive: bottom-up
  EXPECT_EQ(U16At(file, 26), 1);
  EXPECT_EQ(U16At(file, 28), 8);
  EXPECT_EQ(U32At(file, 30), 0u);
  EXPECT_EQ(U32At(file, 34), 8u);
  EXPECT_EQ(U32At(file, 46), 256u);
  // Colours are stored as blue, green, red and a zero byte, the reverse of the palette's order.
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66), (Bytes{30, 20, 10, 0, 50, 100, 200, 0, 3, 2, 1, 0}));
  // The 253 entries beyond the palette are black: 253 * 4 = 1012 bytes of zero.
  EXPECT_EQ(Bytes(file.begin() + 66, file.begin() + offset), Bytes(offset - 66, 0));
  // The bottom row comes first.
  EXPECT_EQ(Bytes(file.begin() + offset, file.end()), (Bytes{2, 2, 1, 0, 0, 1, 2, 0}));
}

struct HeaderCase {
  const char* name;
  TPixelFormat format;
  std::uint16_t bitsPerPixel;
  std::uint32_t compression;
  std::uint32_t pixelOffset;
};

class BmpHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(BmpHeader, TheBitmapsOwnFormatIsWritten) {
  const HeaderCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  bitmap.SetSize(3, 2);
  const Bytes file = Saved(bitmap);
  EXPECT_EQ(U16At(file, 28), c.bitsPerPixel);
  EXPECT_EQ(U32At(file, 30), c.compression);
  EXPECT_EQ(U32At(file, 10), c.pixelOffset);
  // The rows follow the headers directly and end the file, in the same padded length they have in
  // memory.
  EXPECT_EQ(file.size(), c.pixelOffset + 2 * bitmap.RowStride());
  // Compression 3 means that three colour masks follow the info header: red, green and blue of the
  // 5-6-5 layout. Without them a reader would take 16-bit pixels as 5-5-5.
  if (c.compression == 3) {
    EXPECT_EQ(U32At(file, 54), 0xF800u);
    EXPECT_EQ(U32At(file, 58), 0x07E0u);
    EXPECT_EQ(U32At(file, 62), 0x001Fu);
  }
}

// The offset is 54 bytes of headers plus the colour table, 2 * 4 = 8 for one bit and 16 * 4 = 64
// for four bits, or plus three masks of four bytes. Device and custom formats are written with 32
// bits per pixel.
INSTANTIATE_TEST_SUITE_P(Formats, BmpHeader,
                         testing::Values(HeaderCase{"OneBit", rtl::pf1bit, 1, 0, 54 + 8},
                                         HeaderCase{"FourBit", rtl::pf4bit, 4, 0, 54 + 64},
                                         HeaderCase{"FifteenBitIsPlainSixteen", rtl::pf15bit, 16, 0, 54},
                                         HeaderCase{"SixteenBitHasMasks", rtl::pf16bit, 16, 3, 54 + 12},
                                         HeaderCase{"TwentyFourBit", rtl::pf24bit, 24, 0, 54},
                                         HeaderCase{"ThirtyTwoBit", rtl::pf32bit, 32, 0, 54},
                                         HeaderCase{"DeviceAsThirtyTwo", rtl::pfDevice, 32, 0, 54},
                                         HeaderCase{"CustomAsThirtyTwo", rtl::pfCustom, 32, 0, 54}),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(Bitmap, AnEmptyBitmapSavesAsHeadersAlone) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  const Bytes file = Saved(bitmap);
  // 14 + 40 bytes and nothing after them, as 24-bit files have no colour table.
  EXPECT_EQ(file.size(), 54u);
  EXPECT_EQ(U32At(file, 18), 0u);
  EXPECT_EQ(U32At(file, 22), 0u);
}

// Row order: a bitmap can keep its rows top-down; ScanLine(y) is the same picture row either way.

// Fills every byte of each row with a value of its own, so rows can be told apart.
void FillRows(TBitmap& bitmap, std::size_t count) {
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    // Row 0 gets 1, row 1 gets 17, row 2 gets 33. None is zero, so kept pixels differ from cleared
    // ones; from row 16 on the values would repeat.
    FillRow(bitmap, y, Bytes(count, static_cast<std::uint8_t>(y * 16 + 1)));
  }
}

TEST(BitmapRowOrder, BottomUpIsTheDefault) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.RowOrder(), rtl::roBottomUp);
}

TEST(BitmapRowOrder, TopDownRowsLieTopRowFirstInOneBlock) {
  TBitmap bitmap;
  bitmap.SetRowOrder(rtl::roTopDown);
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetSize(3, 4);
  ASSERT_EQ(bitmap.RowStride(), 12);
  // Here the top row has the lowest address, so the distances grow with y, the opposite of the
  // default layout.
  const std::uint8_t* first = bitmap.ScanLine(0);
  for (std::int32_t y = 0; y < 4; ++y) EXPECT_EQ(bitmap.ScanLine(y) - first, y * 12) << "row " << y;
  EXPECT_EQ(bitmap.RowOrder(), rtl::roTopDown);
}

class RowOrderSwitch : public testing::TestWithParam<std::int32_t> {};

TEST_P(RowOrderSwitch, TurnsTheBlockAroundAndKeepsEveryRowsPixels) {
  const std::int32_t height = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetSize(5, height);
  FillRows(bitmap, 5);
  // The switch comes after the rows are filled, so existing pixels have to be moved and not only
  // the layout of later images changed.
  bitmap.SetRowOrder(rtl::roTopDown);
  ASSERT_EQ(bitmap.RowOrder(), rtl::roTopDown);
  for (std::int32_t y = 0; y < height; ++y) {
    EXPECT_EQ(bitmap.ScanLine(y) - bitmap.ScanLine(0), y * 8) << "row " << y;
    EXPECT_EQ(RowBytes(bitmap, y, 5), Bytes(5, static_cast<std::uint8_t>(y * 16 + 1))) << "row " << y;
  }
  bitmap.SetRowOrder(rtl::roBottomUp);
  for (std::int32_t y = 0; y < height; ++y) {
    // Switching back must restore the first layout, now measured from the bottom row; a stride is
    // 5 bytes padded to 8.
    EXPECT_EQ(bitmap.ScanLine(y) - bitmap.ScanLine(height - 1), (height - 1 - y) * 8) << "row " << y;
    EXPECT_EQ(RowBytes(bitmap, y, 5), Bytes(5, static_cast<std::uint8_t>(y * 16 + 1))) << "row " << y;
  }
}

// One row has nothing to swap, odd heights have a middle row that stays in place, and even heights
// have none.
INSTANTIATE_TEST_SUITE_P(Heights, RowOrderSwitch, testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

TEST(BitmapRowOrder, ResizingKeepsTheOrderAndTheOverlap) {
  TBitmap bitmap;
  bitmap.SetRowOrder(rtl::roTopDown);
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetSize(2, 3);
  FillRows(bitmap, 2);
  // Wider and lower at once: two rows are kept, each gaining a zero pixel, and the third is
  // dropped.
  bitmap.SetSize(3, 2);
  EXPECT_EQ(bitmap.RowOrder(), rtl::roTopDown);
  EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 4);
  EXPECT_EQ(RowBytes(bitmap, 0, 3), (Bytes{1, 1, 0}));
  EXPECT_EQ(RowBytes(bitmap, 1, 3), (Bytes{17, 17, 0}));
  // Growing again gives a cleared third row, not the 33s that were dropped before.
  bitmap.SetSize(3, 3);
  EXPECT_EQ(RowBytes(bitmap, 0, 3), (Bytes{1, 1, 0}));
  EXPECT_EQ(RowBytes(bitmap, 2, 3), (Bytes{0, 0, 0}));
  // Emptied and sized again: still top-down.
  bitmap.SetSize(0, 0);
  // The order is a property of the bitmap and not of its image, so it outlasts the empty state.
  bitmap.SetSize(1, 2);
  EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 4);
}

TEST(BitmapRowOrder, AFormatChangeKeepsTheOrderAndEveryColour) {
  TBitmap bitmap;
  bitmap.SetRowOrder(rtl::roTopDown);
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetPalette(MakePalette(kPalette));
  bitmap.SetSize(3, 2);
  FillRow(bitmap, 0, {2, 0, 1});
  FillRow(bitmap, 1, {1, 1, 0});
  bitmap.SetPixelFormat(rtl::pf24bit);
  EXPECT_EQ(bitmap.RowOrder(), rtl::roTopDown);
  // Nine bytes of pixels padded to 12, with the second row still above the first in memory.
  EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 12);
  EXPECT_EQ(RowBytes(bitmap, 0, 9), (Bytes{3, 2, 1, 30, 20, 10, 50, 100, 200}));
  EXPECT_EQ(RowBytes(bitmap, 1, 9), (Bytes{50, 100, 200, 50, 100, 200, 30, 20, 10}));
}

TEST(BitmapRowOrder, AnUnknownOrderIsRefused) {
  TBitmap bitmap;
  bitmap.SetRowOrder(rtl::roTopDown);
  EXPECT_THROW(bitmap.SetRowOrder(static_cast<rtl::TRowOrder>(7)), rtl::EInvalidGraphicOperation);
  // The refused value leaves the earlier choice in force.
  EXPECT_EQ(bitmap.RowOrder(), rtl::roTopDown);
}

// The saver writes bottom-up rows with a positive height whatever the order in memory, so a
// picture gives the same file either way.
class RowOrderSave : public testing::TestWithParam<TPixelFormat> {};

TEST_P(RowOrderSave, ATopDownBitmapSavesTheFileOfTheSamePictureBottomUp) {
  TBitmap bottomUp;
  TBitmap topDown;
  topDown.SetRowOrder(rtl::roTopDown);
  for (TBitmap* bitmap : {&bottomUp, &topDown}) {
    bitmap->SetPixelFormat(GetParam());
    // Each bitmap gets a palette handle of its own with the same entries, so the colour tables can
    // match without sharing.
    bitmap->SetPalette(MakePalette(kPalette));
    bitmap->SetSize(5, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
      // The padding is filled too, because the saved rows are compared over their full stride.
      // Both bitmaps must hold the same bytes there for the files to be equal.
      for (std::int64_t i = 0; i < bitmap->RowStride(); ++i) {
        bitmap->ScanLine(y)[i] = static_cast<std::uint8_t>(y * 37 + i * 11 + 1);
      }
    }
  }
  // Makes sure the two layouts really differ in memory, one stride forward against one back;
  // otherwise equal files would prove nothing.
  ASSERT_NE(bottomUp.ScanLine(0) - bottomUp.ScanLine(1), topDown.ScanLine(0) - topDown.ScanLine(1));
  const Bytes file = Saved(topDown);
  EXPECT_EQ(file, Saved(bottomUp));
  EXPECT_EQ(U32At(file, 22), 3u);  // positive: bottom-up
  const std::size_t stride = static_cast<std::size_t>(topDown.RowStride());
  // Counted back from the end of the file, so it holds for formats with a colour table and without
  // one.
  const std::size_t pixels = file.size() - 3 * stride;
  // The first stored row is picture row 2, the bottom one, and the last stored row is picture row
  // 0.
  EXPECT_EQ(Bytes(file.begin() + pixels, file.begin() + pixels + stride), RowBytes(topDown, 2, stride));
  EXPECT_EQ(Bytes(file.end() - stride, file.end()), RowBytes(topDown, 0, stride));
}

// The names come from the bits per pixel, so two formats of the same depth in this list would
// clash.
INSTANTIATE_TEST_SUITE_P(Formats, RowOrderSave, testing::Values(rtl::pf1bit, rtl::pf8bit, rtl::pf24bit, rtl::pf32bit),
                         [](const auto& info) { return std::to_string(rtl::BitsPerPixel(info.param)) + "bit"; });

}  // namespace bitmap_test
