// The archive's picture record: bitmaps turned into records (8-bit with its palette, anything
// else as 24-bit), records turned back into bitmaps, the checks on records from archives, and
// StoreBitmap's typed entries.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "lod/archive/lod.h"
#include "lod/picture/picture_record.h"
#include "os/os.h"
#include "rtl/bitmap.h"
#include "rtl/exception.h"
#include "rtl/palette.h"
#include "temp_folder.h"

namespace picture_record_test {

using rtl::TBitmap;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// The channels differ for each entry, so swapped channels show: entry 15 is 15, 240, 76. Blue
// wraps around at 256, so entry 51 has blue 0. The fourth member is left 0.
std::vector<os::PaletteEntry> Entries(std::uint32_t count) {
  std::vector<os::PaletteEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back(
        {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 5 + 1), 0});
  }
  return entries;
}

// A palette that could not be made is reported here, where the cause is plain, instead of as wrong
// colours later on.
os::PaletteHandle MakePalette(std::uint32_t count) {
  const std::vector<os::PaletteEntry> entries = Entries(count);
  const os::PaletteHandle palette = os::CreatePaletteFromEntries(entries.data(), count);
  EXPECT_NE(palette, 0);
  return palette;
}

// Writes from the start of the row and leaves the rest of it alone. The bitmap must already have
// its format and size, and the bytes must fit in the row.
void FillRow(TBitmap& bitmap, std::int32_t y, const Bytes& bytes) {
  std::memcpy(bitmap.ScanLine(y), bytes.data(), bytes.size());
}

// Callers pass the bytes that hold pixels, which leaves the padding at the end of the row out of
// the comparison.
Bytes RowBytes(const TBitmap& bitmap, std::int32_t y, std::size_t count) {
  return Bytes(bitmap.ScanLine(y), bitmap.ScanLine(y) + count);
}

// Gives every used byte of every row a value of its own.
void FillPattern(TBitmap& bitmap, std::size_t rowBytes, unsigned seed = 1) {
  // With the default seed, row 0 starts 31, 38, 45 and row 1 starts at 74, so a swapped row or a
  // shifted byte is noticed. Rows are reached through ScanLine, which makes y a row of the picture
  // whatever the order in memory.
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::size_t i = 0; i < rowBytes; ++i)
      bitmap.ScanLine(y)[i] = static_cast<std::uint8_t>(seed * 31 + y * 43 + i * 7);
  }
}

// Reads the low byte first. The top byte is made unsigned before the shift, so that a value with
// the highest bit set is not shifted into the sign of an int.
std::int32_t Int32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The inverse of Int32At. Going through an unsigned value gives negative numbers their plain bit
// pattern: -3 becomes FD FF FF FF.
void PutInt32(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// A record of `length` bytes with that header; the bytes after the header count up.
Bytes Record(std::int32_t dataSize, std::int32_t width, std::int32_t height, std::size_t length) {
  // The length is independent of the sizes in the header, so a record can claim more or less than
  // it holds.
  Bytes record(length);
  for (std::size_t i = 12; i < length; ++i) record[i] = static_cast<std::uint8_t>(i * 3);
  if (length >= 12) {
    PutInt32(record, 0, dataSize);
    PutInt32(record, 4, width);
    PutInt32(record, 8, height);
  } else {
    // A record too short for a header gets as much of one as fits: with a length of 11, the last
    // byte of the height is missing.
    Bytes header(12);
    PutInt32(header, 0, dataSize);
    PutInt32(header, 4, width);
    PutInt32(header, 8, height);
    std::copy(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(length), record.begin());
  }
  return record;
}

// Just the assertion failure is caught; another exception escapes and fails the test. The text
// returned for a record that was accepted matches neither expected message.
std::string FailureOf(const Bytes& record) {
  try {
    lod::RecordToBitmap(record);
  } catch (const rtl::EAssertionFailed& failure) {
    return failure.Message();
  }
  return "no failure";
}

// Compared as whole texts, so the wording and the line number inside are part of what the tests
// hold fixed.
constexpr const char* kLine184 = "Assertion failure (Lod, line 184)";
constexpr const char* kLine186 = "Assertion failure (Lod, line 186)";

// ---- Bitmap to record

TEST(BitmapToRecord, AnEightBitBitmapKeepsItsIndexesAndItsPalette) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetPalette(MakePalette(256));
  bitmap.SetSize(3, 2);
  FillRow(bitmap, 0, {0, 1, 2});
  FillRow(bitmap, 1, {250, 251, 255});
  const lod::TPictureRecord record = lod::BitmapToRecord(bitmap);
  EXPECT_EQ(record.EntryType, 16);
  // 12 bytes of header, 6 indexes and 256 * 3 = 768 bytes of palette.
  ASSERT_EQ(record.Data.size(), 786u);
  EXPECT_EQ(Int32At(record.Data, 0), 6);
  EXPECT_EQ(Int32At(record.Data, 4), 3);
  EXPECT_EQ(Int32At(record.Data, 8), 2);
  // The second row follows the first directly, although rows of three bytes are padded in the
  // bitmap's memory.
  EXPECT_EQ(Bytes(record.Data.begin() + 12, record.Data.begin() + 18), (Bytes{0, 1, 2, 250, 251, 255}));
  const std::vector<os::PaletteEntry> entries = Entries(256);
  // The palette begins at 12 + 6 = 18, as red, green, blue, which is the reverse of the order used
  // for 24-bit pixels.
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(record.Data[18 + i * 3], entries[i].red) << i;
    EXPECT_EQ(record.Data[18 + i * 3 + 1], entries[i].green) << i;
    EXPECT_EQ(record.Data[18 + i * 3 + 2], entries[i].blue) << i;
  }
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf8bit);
}

TEST(BitmapToRecord, ATwentyFourBitPixelIsBlueGreenRed) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetSize(1, 1);
  FillRow(bitmap, 0, {10, 20, 30});
  const lod::TPictureRecord record = lod::BitmapToRecord(bitmap);
  EXPECT_EQ(record.EntryType, 17);
  // The header is three 32-bit numbers: 3 bytes of data, width 1, height 1. The pixel's bytes are
  // taken over in the bitmap's own order.
  EXPECT_EQ(record.Data, (Bytes{3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 10, 20, 30}));
}

TEST(BitmapToRecord, RowsOfTwentyFourBitsFollowEachOtherWithoutPadding) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetSize(3, 2);
  FillPattern(bitmap, 12);  // the padding byte too: it must not reach the record
  const lod::TPictureRecord record = lod::BitmapToRecord(bitmap);
  ASSERT_EQ(record.Data.size(), 12u + 18u);
  EXPECT_EQ(Int32At(record.Data, 0), 18);
  EXPECT_EQ(Bytes(record.Data.begin() + 12, record.Data.begin() + 21), RowBytes(bitmap, 0, 9));
  // Row 1 starts at 12 + 9 = 21. Had the padded rows of 12 bytes been copied whole, it would start
  // at 24.
  EXPECT_EQ(Bytes(record.Data.begin() + 21, record.Data.end()), RowBytes(bitmap, 1, 9));
}

// The two rows are given as raw bytes in the bitmap's own format, and the pixels are what the
// record must hold after the conversion.
struct OtherFormatCase {
  const char* name;
  rtl::TPixelFormat format;
  std::int32_t width;
  Bytes row0;
  Bytes row1;
  Bytes pixels;  // blue, green, red of every pixel, top row first
};

class OtherFormat : public testing::TestWithParam<OtherFormatCase> {};

// Conversion happens in the bitmap that was passed in, which stays 24-bit. In the one-bit case the
// row 0x40 has the pixels 0 and 1, so the record gets entry 0 as 1, 255, 0 and entry 1 as 6, 254,
// 1. In the 16-bit case the bytes E0 07 are the word 0x07E0, full green, stored as 0, 255, 0.
TEST_P(OtherFormat, IsStoredAsTwentyFourBitsOfTheSameColoursAndLeftSo) {
  const OtherFormatCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  // The palette is set for each format alike, those without indexes included, where the expected
  // colours do not depend on it.
  bitmap.SetPalette(MakePalette(16));
  bitmap.SetSize(c.width, 2);
  FillRow(bitmap, 0, c.row0);
  FillRow(bitmap, 1, c.row1);
  const lod::TPictureRecord record = lod::BitmapToRecord(bitmap);
  EXPECT_EQ(record.EntryType, 17);
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf24bit);
  ASSERT_EQ(record.Data.size(), 12 + c.pixels.size());
  EXPECT_EQ(Int32At(record.Data, 0), static_cast<std::int32_t>(c.pixels.size()));
  EXPECT_EQ(Int32At(record.Data, 4), c.width);
  EXPECT_EQ(Int32At(record.Data, 8), 2);
  EXPECT_EQ(Bytes(record.Data.begin() + 12, record.Data.end()), c.pixels);
}

// Palette entry i (of 16) is red i, green 255 - i, blue 5i + 1.
INSTANTIATE_TEST_SUITE_P(
    Formats, OtherFormat,
    testing::Values(
        OtherFormatCase{"OneBit", rtl::pf1bit, 2, {0x40}, {0x80}, {1, 255, 0, 6, 254, 1, 6, 254, 1, 1, 255, 0}},
        OtherFormatCase{"FourBit", rtl::pf4bit, 2, {0x2F}, {0x30}, {11, 253, 2, 76, 240, 15, 16, 252, 3, 1, 255, 0}},
        OtherFormatCase{"ThirtyTwoBit",
                        rtl::pf32bit,
                        2,
                        {1, 2, 3, 99, 4, 5, 6, 98},
                        {7, 8, 9, 97, 10, 11, 12, 96},
                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        OtherFormatCase{"FifteenBit", rtl::pf15bit, 1, {0xFF, 0x7F}, {0x00, 0x7C}, {255, 255, 255, 0, 0, 255}},
        OtherFormatCase{"SixteenBit", rtl::pf16bit, 1, {0xE0, 0x07}, {0x1F, 0x00}, {0, 255, 0, 255, 0, 0}},
        OtherFormatCase{"DeviceDependent", rtl::pfDevice, 1, {7, 8, 9, 0}, {1, 2, 3, 0}, {7, 8, 9, 1, 2, 3}}),
    [](const testing::TestParamInfo<OtherFormatCase>& info) { return std::string(info.param.name); });

TEST(BitmapToRecord, TriplesThePaletteLacksAreBlack) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetPalette(MakePalette(16));
  bitmap.SetSize(2, 2);
  const lod::TPictureRecord record = lod::BitmapToRecord(bitmap);
  ASSERT_EQ(record.Data.size(), 12u + 4u + 768u);
  // The triples start after 12 bytes of header and 4 of pixels. The palette's 16 entries fill the
  // first 48 bytes, and the other 720 must be zero.
  const std::size_t triples = 16;
  EXPECT_EQ(record.Data[triples + 15 * 3], 15);
  EXPECT_EQ(record.Data[triples + 15 * 3 + 1], 240);
  EXPECT_EQ(Bytes(record.Data.begin() + triples + 48, record.Data.end()), Bytes(768 - 48, 0));
}

TEST(BitmapToRecord, AnEightBitBitmapWithoutPaletteHasBlackTriples) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetSize(1, 1);
  const lod::TPictureRecord record = lod::BitmapToRecord(bitmap);
  // The header, then one pixel of index 0. The record still has room for a full palette, which
  // makes it 13 + 768 = 781 bytes long.
  Bytes expected{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  expected.resize(expected.size() + 768, 0);
  EXPECT_EQ(record.Data, expected);
}

TEST(BitmapToRecord, AnEmptyBitmapGivesAHeaderWithNoPixels) {
  TBitmap eightBit;
  eightBit.SetPixelFormat(rtl::pf8bit);
  eightBit.SetPalette(MakePalette(256));
  // Without pixels there remain the 12 bytes of header and the 768 of palette.
  EXPECT_EQ(lod::BitmapToRecord(eightBit).Data.size(), 780u);
  TBitmap device;
  // One size of zero is enough to make the bitmap empty, yet the header keeps the height of 4.
  device.SetSize(0, 4);
  const lod::TPictureRecord record = lod::BitmapToRecord(device);
  EXPECT_EQ(record.EntryType, 17);
  EXPECT_EQ(record.Data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}));
}

// ---- Record to bitmap

TEST(RecordToBitmap, AnEightBitRecordGivesAnEightBitBitmapWithItsPalette) {
  // The data size of 6 over 3 * 2 pixels is one byte per pixel, and 12 + 6 + 768 = 786 is the
  // exact length such a record needs.
  Bytes record = Record(6, 3, 2, 786);
  const std::unique_ptr<TBitmap> bitmap = lod::RecordToBitmap(record);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelFormat(), rtl::pf8bit);
  EXPECT_EQ(bitmap->Width(), 3);
  EXPECT_EQ(bitmap->Height(), 2);
  EXPECT_EQ(RowBytes(*bitmap, 0, 3), Bytes(record.begin() + 12, record.begin() + 15));
  EXPECT_EQ(RowBytes(*bitmap, 1, 3), Bytes(record.begin() + 15, record.begin() + 18));
  const std::vector<os::PaletteEntry> palette = rtl::PaletteEntriesOf(bitmap->Palette());
  ASSERT_EQ(palette.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(palette[i].red, record[18 + i * 3]) << i;
    EXPECT_EQ(palette[i].green, record[18 + i * 3 + 1]) << i;
    EXPECT_EQ(palette[i].blue, record[18 + i * 3 + 2]) << i;
  }
}

TEST(RecordToBitmap, ATwentyFourBitRecordGivesATwentyFourBitBitmapWithoutPalette) {
  // The data size of 18 over 6 pixels is three bytes per pixel. No palette follows, so the record
  // ends at 12 + 18 = 30.
  const Bytes record = Record(18, 3, 2, 30);
  const std::unique_ptr<TBitmap> bitmap = lod::RecordToBitmap(record);
  EXPECT_EQ(bitmap->PixelFormat(), rtl::pf24bit);
  EXPECT_EQ(bitmap->Palette(), 0);
  EXPECT_EQ(RowBytes(*bitmap, 0, 9), Bytes(record.begin() + 12, record.begin() + 21));
  EXPECT_EQ(RowBytes(*bitmap, 1, 9), Bytes(record.begin() + 21, record.end()));
}

// With no pixels there is no number of bytes per pixel to go by, so the length decides: 12 + 768 =
// 780 bytes leave room for a palette, and the picture is taken as 8-bit.
TEST(RecordToBitmap, AnEmptyRecordOf780BytesIsAnEightBitBitmapWithThePalette) {
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{7, 0}}) {
    const Bytes record = Record(0, width, height, 780);
    const std::unique_ptr<TBitmap> bitmap = lod::RecordToBitmap(record);
    EXPECT_EQ(bitmap->PixelFormat(), rtl::pf8bit);
    EXPECT_EQ(bitmap->Width(), width);
    EXPECT_EQ(bitmap->Height(), height);
    EXPECT_TRUE(bitmap->Empty());
    const std::vector<os::PaletteEntry> palette = rtl::PaletteEntriesOf(bitmap->Palette());
    ASSERT_EQ(palette.size(), 256u);
    // The palette starts right after the header here: the red of entry 1 is at 12 + 3 = 15, and
    // the blue of entry 255 at 12 + 255 * 3 + 2 = 779, the record's last byte.
    EXPECT_EQ(palette[1].red, record[15]);
    EXPECT_EQ(palette[255].blue, record[779]);
  }
}

TEST(RecordToBitmap, AnEmptyRecordShorterThan780BytesIsATwentyFourBitBitmap) {
  // The bare header, a length in between, and one byte less than a full palette needs. The extra
  // bytes are ignored and the sizes still come from the header.
  for (const std::size_t length : {12u, 100u, 779u}) {
    const std::unique_ptr<TBitmap> bitmap = lod::RecordToBitmap(Record(0, 0, 3, length));
    EXPECT_EQ(bitmap->PixelFormat(), rtl::pf24bit) << length;
    EXPECT_EQ(bitmap->Palette(), 0) << length;
    EXPECT_EQ(bitmap->Height(), 3) << length;
    EXPECT_TRUE(bitmap->Empty()) << length;
  }
}

TEST(RecordToBitmap, TheTargetIsFilledAndReturned) {
  TBitmap target;
  // The old format and size differ from the record's, so both have to be replaced.
  target.SetPixelFormat(rtl::pf32bit);
  target.SetSize(9, 9);
  const Bytes record = Record(4, 2, 2, 784);
  TBitmap& result = lod::RecordToBitmap(record, target);
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(target.PixelFormat(), rtl::pf8bit);
  EXPECT_EQ(target.Width(), 2);
  EXPECT_EQ(target.Height(), 2);
  // Row 1 is at 12 + 2 = 14; the target's own row padding does not shift it.
  EXPECT_EQ(RowBytes(target, 1, 2), Bytes(record.begin() + 14, record.begin() + 16));
  EXPECT_EQ(rtl::PaletteEntriesOf(target.Palette()).size(), 256u);
}

// The target is emptied before its format is set: true colour is never turned into palette
// indexes, so a true-colour target with pixels could not take an 8-bit record otherwise.
TEST(RecordToBitmap, ATrueColourTargetWithPixelsTakesAnEightBitRecord) {
  TBitmap target;
  target.SetPixelFormat(rtl::pf24bit);
  target.SetSize(4, 2);
  FillPattern(target, 12);
  // 8 bytes for 4 * 2 pixels is one byte per pixel, and 12 + 8 + 768 = 788 is the length that goes
  // with it.
  const Bytes record = Record(8, 4, 2, 788);
  lod::RecordToBitmap(record, target);
  EXPECT_EQ(target.PixelFormat(), rtl::pf8bit);
  EXPECT_EQ(RowBytes(target, 0, 4), Bytes(record.begin() + 12, record.begin() + 16));
  EXPECT_EQ(RowBytes(target, 1, 4), Bytes(record.begin() + 16, record.begin() + 20));
}

TEST(RecordToBitmap, TheFailureIsAnAssertionWithAnAddress) {
  try {
    // 7 bytes for 6 pixels leave a remainder of 1, so the record is refused although it is long
    // enough.
    lod::RecordToBitmap(Record(7, 3, 2, 2000));
    ADD_FAILURE() << "no failure";
  } catch (const rtl::EAssertionFailed& failure) {
    EXPECT_NE(failure.Address(), nullptr);
  }
}

// Records come from archives written by anyone: a header the record cannot back, or sizes no
// picture has, are refused before any pixel is read or any bitmap is made. Line 186 refuses
// bytes per pixel other than 1 or 3, line 184 every other header.
struct RefusedCase {
  // The data size, width and height are what the header claims, while the length is what the
  // record really has. Each case sets them against each other or past a limit, and the failure is
  // the exact message expected.
  const char* name;
  const char* failure;
  std::int32_t dataSize;
  std::int32_t width;
  std::int32_t height;
  std::size_t length;
};

class RefusedRecord : public testing::TestWithParam<RefusedCase> {};

// Tries both forms of RecordToBitmap, the one that makes a bitmap and the one that fills a target.
// The target must keep its format, width and pixels, so the checks have to be finished before it
// is touched.
TEST_P(RefusedRecord, FailsAtItsLineAndLeavesTheTargetAsItWas) {
  const RefusedCase& c = GetParam();
  const Bytes record = Record(c.dataSize, c.width, c.height, c.length);
  EXPECT_EQ(FailureOf(record), c.failure);

  TBitmap target;
  target.SetPixelFormat(rtl::pf32bit);
  target.SetSize(2, 2);
  // Two 32-bit pixels, the whole of row 0, given known values so that a change to them is seen.
  FillRow(target, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_THROW(lod::RecordToBitmap(record, target), rtl::EAssertionFailed);
  EXPECT_EQ(target.PixelFormat(), rtl::pf32bit);
  EXPECT_EQ(target.Width(), 2);
  EXPECT_EQ(RowBytes(target, 0, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

INSTANTIATE_TEST_SUITE_P(
    Records, RefusedRecord,
    testing::Values(RefusedCase{"TwoBytesPerPixel", kLine186, 12, 3, 2, 2000},
                    RefusedCase{"FourBytesPerPixel", kLine186, 24, 3, 2, 2000},
                    // No data for pixels there are: 0 bytes per pixel.
                    RefusedCase{"NoDataForThePixels", kLine186, 0, 3, 2, 2000},
                    RefusedCase{"OneBytePerPixelAndOneMore", kLine184, 7, 3, 2, 2000},
                    RefusedCase{"ThreeBytesPerPixelAndOneMore", kLine184, 19, 3, 2, 2000},
                    // Empty pictures have no data.
                    RefusedCase{"DataForAnEmptyEightBitPicture", kLine184, 1, 0, 2, 780},
                    RefusedCase{"DataForAnEmptyTwentyFourBitPicture", kLine184, 3, 3, 0, 12},
                    RefusedCase{"NoBytes", kLine184, 0, 0, 0, 0}, RefusedCase{"ElevenBytes", kLine184, 0, 0, 0, 11},
                    RefusedCase{"EightBitPaletteOneByteShort", kLine184, 6, 3, 2, 785},
                    RefusedCase{"EightBitWithoutPalette", kLine184, 6, 3, 2, 18},
                    RefusedCase{"TwentyFourBitOneByteShort", kLine184, 3, 1, 1, 14},
                    RefusedCase{"TwentyFourBitHeaderOnly", kLine184, 18, 3, 2, 12},
                    // Both negative: the product would pass the assertions.
                    RefusedCase{"NegativeWidthAndHeight", kLine184, 6, -3, -2, 786},
                    RefusedCase{"NegativeWidth", kLine184, 0, -3, 0, 780},
                    RefusedCase{"NegativeHeight", kLine184, 0, 0, -1, 12},
                    // -3 / -1 is 3 bytes per pixel, which the assertions would take.
                    RefusedCase{"NegativeDataSize", kLine184, -3, -1, 1, 100},
                    RefusedCase{"MostNegative", kLine184, std::numeric_limits<std::int32_t>::min(), 1, 1, 800},
                    // Width x height past 32 bits: 2^32 pixels, which 32-bit arithmetic makes 0.
                    RefusedCase{"AreaPast32Bits", kLine184, 0, 0x10000, 0x10000, 780},
                    RefusedCase{"LargestSizes", kLine184, kMaxInt, kMaxInt, kMaxInt, 800},
                    // One byte per pixel for 2^31 - 1 pixels: 12 + data + 768 overflows 32 bits.
                    RefusedCase{"LengthPast32Bits", kLine184, kMaxInt, kMaxInt, 1, 800},
                    RefusedCase{"TwentyFourBitLengthPastTheRecord", kLine184, 3 * 0x2AAAAAAA, 0x2AAAAAAA, 1, 800}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---- Round trips and row order

struct RoundTripCase {
  const char* name;
  rtl::TPixelFormat format;
  std::uint32_t paletteEntries;  // 0: none
  // The bytes of a row that hold pixels, without padding: 5 for five 8-bit pixels and 15 for five
  // 24-bit ones.
  std::size_t rowBytes;
  std::int32_t entryType;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Compares records instead of bitmaps, because a record has no row padding and includes the
// palette, so equal records mean the same picture and colours.
TEST_P(RoundTrip, BitmapRecordBitmapGivesTheSameRecord) {
  const RoundTripCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  if (c.paletteEntries != 0) bitmap.SetPalette(MakePalette(c.paletteEntries));
  // A width of 5 makes neither 5 nor 15 bytes a multiple of 4, so row padding has to be handled in
  // both directions.
  bitmap.SetSize(5, 3);
  FillPattern(bitmap, c.rowBytes);
  const lod::TPictureRecord first = lod::BitmapToRecord(bitmap);
  const std::unique_ptr<TBitmap> back = lod::RecordToBitmap(first.Data);
  const lod::TPictureRecord second = lod::BitmapToRecord(*back);
  EXPECT_EQ(second.EntryType, c.entryType);
  EXPECT_EQ(second.Data, first.Data);
}

INSTANTIATE_TEST_SUITE_P(Pictures, RoundTrip,
                         testing::Values(RoundTripCase{"EightBitFullPalette", rtl::pf8bit, 256, 5, 16},
                                         RoundTripCase{"TwentyFourBit", rtl::pf24bit, 0, 15, 17}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PictureRecord, TheTopRowComesFirstWhateverTheBitmapsRowOrder) {
  for (const rtl::TPixelFormat format : {rtl::pf8bit, rtl::pf24bit}) {
    const std::size_t rowBytes = format == rtl::pf8bit ? 3 : 9;
    TBitmap bottomUp;
    TBitmap topDown;
    topDown.SetRowOrder(rtl::roTopDown);
    for (TBitmap* bitmap : {&bottomUp, &topDown}) {
      bitmap->SetPixelFormat(format);
      bitmap->SetSize(3, 4);
      // Both bitmaps show the same picture, since the pattern goes by row number; the order of
      // their rows in memory is what differs.
      FillPattern(*bitmap, rowBytes);
    }
    const lod::TPictureRecord fromBottomUp = lod::BitmapToRecord(bottomUp);
    const lod::TPictureRecord fromTopDown = lod::BitmapToRecord(topDown);
    // Were the rows copied in memory order, one of these two records would be upside down.
    EXPECT_EQ(fromTopDown.Data, fromBottomUp.Data);
    EXPECT_EQ(
        Bytes(fromTopDown.Data.begin() + 12, fromTopDown.Data.begin() + 12 + static_cast<std::ptrdiff_t>(rowBytes)),
        RowBytes(topDown, 0, rowBytes));

    // Back into a top-down target: row 0 is still the record's first row, and the target
    // keeps its order.
    TBitmap target;
    target.SetRowOrder(rtl::roTopDown);
    lod::RecordToBitmap(fromBottomUp.Data, target);
    EXPECT_EQ(target.RowOrder(), rtl::roTopDown);
    // In a top-down bitmap row 1 lies after row 0 in memory, so the addresses confirm the order
    // itself and not just the property that reports it.
    EXPECT_GT(target.ScanLine(1), target.ScanLine(0));
    for (std::int32_t y = 0; y < 4; ++y) EXPECT_EQ(RowBytes(target, y, rowBytes), RowBytes(bottomUp, y, rowBytes)) << y;
  }
}

// ---- StoreBitmap

class StoreBitmapTest : public testing::Test {
 protected:
  // Each test starts with an empty archive in a folder of its own. The folder is declared before
  // the archive, so it is constructed first and outlives it.
  StoreBitmapTest() {
    archive.FileName = folder.File("h3bitmap.lod");
    archive.CreateEmpty();
  }

  // Reads the archive file again from disk and checks its structure, so the tests see what was
  // really written, not what the archive object remembers. The entry is returned as a copy because
  // the parsed archive ends with this call. A missing name throws, since there is no entry to
  // return.
  testing_support::ParsedEntry Entry(const std::string& name, Bytes& data) const {
    const testing_support::ParsedArchive parsed = testing_support::ParseArchiveFile(archive.FileName);
    EXPECT_EQ(testing_support::CheckArchive(parsed), "");
    const testing_support::ParsedEntry* entry = testing_support::FindParsed(parsed, name);
    if (entry == nullptr) throw std::runtime_error("no entry " + name);
    data = testing_support::EntryData(parsed, *entry);
    return *entry;
  }

  testing_support::TempFolder folder;
  lod::TLOD archive;
};

TEST_F(StoreBitmapTest, AnEightBitBitmapIsStoredAsItsRecordOfType16) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetPalette(MakePalette(256));
  bitmap.SetSize(3, 2);
  FillPattern(bitmap, 3);
  // Taken before storing. An 8-bit bitmap is not converted, so making this record leaves what
  // StoreBitmap will see unchanged.
  const Bytes expected = lod::BitmapToRecord(bitmap).Data;
  archive.StoreBitmap(bitmap, "view.pcx");
  Bytes data;
  const testing_support::ParsedEntry entry = Entry("view.pcx", data);
  EXPECT_EQ(entry.type, 16);
  EXPECT_EQ(entry.size, 786);
  EXPECT_EQ(data, expected);
}

TEST_F(StoreBitmapTest, AnyOtherBitmapIsStoredAsATwentyFourBitRecordOfType17AndLeftSo) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf4bit);
  bitmap.SetPalette(MakePalette(16));
  bitmap.SetSize(2, 1);
  // The two half bytes are the indexes 1 and 15. Entry 1 is stored as 6, 254, 1 and entry 15 as
  // 76, 240, 15, blue first, which makes 6 bytes of data.
  FillRow(bitmap, 0, {0x1F});
  archive.StoreBitmap(bitmap, "icon.pcx");
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf24bit);
  Bytes data;
  const testing_support::ParsedEntry entry = Entry("icon.pcx", data);
  EXPECT_EQ(entry.type, 17);
  EXPECT_EQ(data, (Bytes{6, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 6, 254, 1, 76, 240, 15}));
}

// The type is the record's, never one derived from the name's extension.
TEST_F(StoreBitmapTest, TheTypeIsNeverTakenFromTheName) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf8bit);
  bitmap.SetSize(1, 1);
  archive.StoreBitmap(bitmap, "notes.txt");
  Bytes data;
  EXPECT_EQ(Entry("notes.txt", data).type, 16);
  // The archive's own list in memory must agree with the file. If the name were not found, a
  // negative index would become a huge one and at() would throw.
  EXPECT_EQ(archive.Entries.at(static_cast<std::size_t>(archive.Find("notes.txt"))).Type, 16);
}

}  // namespace picture_record_test
