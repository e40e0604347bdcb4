// PCX files read into a bitmap and bitmaps written as PCX files, checked byte by byte on small
// files built here: the four kinds both ways, the padding of odd widths, and every header the
// reader refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/jv_pcx.h"
#include "graphics/pcx_error.h"
#include "graphics/pcx_header.h"
#include "graphics/pcx_palette.h"
#include "rtl/memory_stream.h"

namespace pcx_codec_test {

using Bytes = std::vector<std::uint8_t>;

// Copies the stream's buffer from its first byte to its size, wherever the stream's position
// stands, so it can follow a write directly.
Bytes Contents(rtl::TMemoryStream& stream) { return Bytes(stream.Memory(), stream.Memory() + stream.Size()); }

// PCX stores the last column and row rather than a size, so a width of 1 gives xMax 0.
// bytesPerLine counts one plane's bytes, padding included, not those of the whole row. The
// remaining fields keep their defaults; tests that want raw data set encoding to 0 afterwards.
graphics::PcxHeader Header(std::uint8_t bits, std::uint8_t planes, std::uint16_t width, std::uint16_t height,
                           std::uint16_t bytesPerLine) {
  graphics::PcxHeader header;
  header.bitsPerPixel = bits;
  header.planes = planes;
  header.xMax = static_cast<std::uint16_t>(width - 1);
  header.yMax = static_cast<std::uint16_t>(height - 1);
  header.bytesPerLine = bytesPerLine;
  return header;
}

// Joins the parts without checking that they agree, which is what lets the tests build files whose
// header contradicts their data. The tail is for the palette block, which has to be the last thing
// in the file.
Bytes FileOf(const graphics::PcxHeader& header, const Bytes& data, const Bytes& tail = {}) {
  const auto head = graphics::SerializePcxHeader(header);
  Bytes file(head.begin(), head.end());
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

// Builds 769 bytes: the marker, then 256 triples. The three channels follow different formulas, so
// a swapped channel shows up: entry 1 is 1, 254, 0x5B.
Bytes PaletteBlock(std::uint8_t marker = 12) {
  Bytes block{marker};
  for (int i = 0; i < 256; ++i) {
    block.push_back(static_cast<std::uint8_t>(i));
    block.push_back(static_cast<std::uint8_t>(255 - i));
    block.push_back(static_cast<std::uint8_t>(i ^ 0x5A));
  }
  return block;
}

// Writing leaves the position at the end of the stream, so it is set back to 0 before the bitmap
// reads.
void Load(graphics::TJvPcx& bitmap, const Bytes& file) {
  rtl::TMemoryStream stream;
  stream.WriteBuffer(file.data(), static_cast<std::int32_t>(file.size()));
  stream.SetPosition(0);
  bitmap.LoadFromStream(stream);
}

// The bitmap is not const because saving can convert it: a 32-bit bitmap is a 24-bit one
// afterwards.
Bytes Save(rtl::TBitmap& bitmap) {
  rtl::TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return Contents(stream);
}

Bytes Triples(const rtl::TBitmap& bitmap, std::uint32_t count) {
  Bytes triples(count * 3);
  graphics::ReadPcxPalette(bitmap, triples);
  return triples;
}

// Reads straight from the row's memory, so count must stay within the row's stride.
Bytes Row(const rtl::TBitmap& bitmap, std::int32_t y, std::size_t count) {
  const std::uint8_t* row = bitmap.ScanLine(y);
  return Bytes(row, row + count);
}

// The header's 16-bit fields are stored low byte first: the bytes 0x48 0x00 read as 72.
std::uint16_t Word(const Bytes& file, std::size_t at) {
  return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
}

TEST(PcxReader, RefusesWhatItCannotRead) {
  // One pixel of 24 bits is three planes of 2 bytes, hence the 6 bytes of data. The manufacturer
  // is what makes this file unacceptable.
  auto withManufacturer = [] {
    graphics::PcxHeader header = Header(8, 3, 1, 1, 2);
    header.manufacturer = 11;
    return FileOf(header, Bytes(6));
  };
  // The width comes to 3 - 5 + 1 = -1. A width of 0 is accepted as an empty image, so this is the
  // first value below the allowed range.
  auto inverted = [] {
    graphics::PcxHeader header = Header(8, 3, 1, 1, 2);
    header.xMin = 5;
    header.xMax = 3;
    return FileOf(header, Bytes(6));
  };
  // Each message tells which check refused the file. In "1-bit lines too short", 17 pixels need 3
  // bytes and the line has 2. In "rows missing", the two runs decode to 2 + 4 = 6 bytes, one full
  // row, while two rows of three 2-byte planes need 12.
  const struct {
    const char* name;
    Bytes file;
    std::string message;
  } cases[] = {
      {"header short of 128 bytes", Bytes(127, 0), graphics::kPcxInvalidFileText},
      {"manufacturer not 10", withManufacturer(), graphics::kPcxInvalidFileText},
      {"odd bytes per line", FileOf(Header(8, 3, 4, 1, 5), Bytes(15)), graphics::kPcxInvalidFileText},
      {"negative width", inverted(), graphics::kPcxInvalidFileText},
      {"bytes per line below the width", FileOf(Header(8, 1, 5, 1, 4), Bytes(4), PaletteBlock()),
       graphics::kPcxInvalidFileText},
      {"1-bit lines too short", FileOf(Header(1, 1, 17, 1, 2), Bytes(2)), graphics::kPcxInvalidFileText},
      {"4 bits in one plane", FileOf(Header(4, 1, 2, 1, 2), Bytes(2)), graphics::kPcxUnknownFormatText},
      {"1 bit in two planes", FileOf(Header(1, 2, 2, 1, 2), Bytes(4)), graphics::kPcxUnknownFormatText},
      {"8 bits in four planes", FileOf(Header(8, 4, 2, 1, 2), Bytes(8)), graphics::kPcxUnknownFormatText},
      {"rows missing", FileOf(Header(8, 3, 2, 2, 2), {0xC2, 0x01, 0xC4, 0x02}), graphics::kPcxUnknownFormatText},
      {"palette marker not 12", FileOf(Header(8, 1, 2, 1, 2), {1, 2}, PaletteBlock(13)), graphics::kPcxNoPaletteText},
  };
  for (const auto& c : cases) {
    graphics::TJvPcx bitmap;
    try {
      Load(bitmap, c.file);
      // Reached when no exception came; the failure is recorded and the loop goes on to the next
      // case.
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const graphics::EPcxError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
}

// The 700 bytes after the header cannot hold the 769-byte palette block. That ends in the stream's
// own read error, not in the EPcxError that a wrong marker gives.
TEST(PcxReader, A256ColourFileShorterThanItsPaletteBlockIsAReadError) {
  graphics::TJvPcx bitmap;
  EXPECT_THROW(Load(bitmap, FileOf(Header(8, 1, 2, 1, 2), Bytes(700))), rtl::EReadError);
}

TEST(PcxReader, AWindowOfWidthZeroLoadsAnEmptyImage) {
  // The width of 1 given here is overwritten below: 6 - 7 + 1 = 0. The height of 3 stays.
  graphics::PcxHeader header = Header(8, 3, 1, 3, 2);
  header.xMin = 7;
  header.xMax = 6;
  graphics::TJvPcx bitmap;
  // The bitmap starts with pixels of its own, so the test also shows that loading an empty image
  // replaces the old size.
  bitmap.SetPixelFormat(rtl::pf24bit);
  bitmap.SetSize(3, 3);
  Load(bitmap, FileOf(header, {}));
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 3) << "the height is set after the width";
}

TEST(PcxReader, MonochromeIgnoresTheHeaderPalette) {
  graphics::PcxHeader header = Header(1, 1, 10, 2, 2);
  // Filled with a grey so that a reader taking its two colours from the header would end up with a
  // palette, which the check for palette 0 would catch.
  header.palette.fill(0x77);
  graphics::TJvPcx bitmap;
  // Decodes to A5, C0, 3C, 3C, two bytes for each row. The pixel byte C0 has to be written as the
  // run C1 C0, because a byte of C0 or more is read as a count.
  Load(bitmap, FileOf(header, {0xA5, 0xC1, 0xC0, 0xC2, 0x3C}));
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf1bit);
  EXPECT_TRUE(bitmap.Monochrome());
  EXPECT_TRUE(bitmap.IgnorePalette());
  EXPECT_EQ(bitmap.Palette(), 0);
  EXPECT_EQ(Row(bitmap, 0, 2), (Bytes{0xA5, 0xC0}));
  EXPECT_EQ(Row(bitmap, 1, 2), (Bytes{0x3C, 0x3C}));
}

TEST(PcxReader, SixteenColoursTakeEachIndexBitFromItsPlane) {
  graphics::PcxHeader header = Header(1, 4, 8, 1, 2);
  // The largest value is 47 * 5 = 235, so the 48 bytes are all different and a misplaced palette
  // byte is noticed.
  for (std::size_t i = 0; i < header.palette.size(); ++i) header.palette[i] = static_cast<std::uint8_t>(i * 5);
  // Plane k sets bit k; the second byte of each plane is padding and must not count.
  header.encoding = 0;
  // Pixel 0 has its bit in plane 0 alone and becomes 1, pixels 1 to 3 become 2, 4 and 8, and pixel
  // 7 is set in all four planes and becomes 15. Packed two to a byte, that is 12 48 00 0F.
  const Bytes planes{0b10000001, 0xFF, 0b01000001, 0xFF, 0b00100001, 0xFF, 0b00010001, 0xFF};
  graphics::TJvPcx bitmap;
  Load(bitmap, FileOf(header, planes));
  ASSERT_EQ(bitmap.PixelFormat(), rtl::pf4bit);
  EXPECT_EQ(Row(bitmap, 0, 4), (Bytes{0x12, 0x48, 0x00, 0x0F}));
  EXPECT_EQ(Triples(bitmap, 16), Bytes(header.palette.begin(), header.palette.end()));
  EXPECT_TRUE(bitmap.PaletteModified());
}

TEST(PcxReader, PaletteColoursAndTrueColour) {
  graphics::TJvPcx palette;
  // The line holds 4 bytes for 3 pixels: 01, the run C8 C8, and 09, which is padding and must not
  // appear as a pixel.
  Load(palette, FileOf(Header(8, 1, 3, 1, 4), {0x01, 0xC2, 0xC8, 0x09}, PaletteBlock()));
  ASSERT_EQ(palette.PixelFormat(), rtl::pf8bit);
  EXPECT_EQ(Row(palette, 0, 3), (Bytes{0x01, 0xC8, 0xC8}));
  const Bytes block = PaletteBlock();
  // The block's first byte is the marker, not a colour, so the comparison starts one byte in.
  EXPECT_EQ(Triples(palette, 256), Bytes(block.begin() + 1, block.end()));

  // Stored raw (encoding 0): bytes of 0xC0 and more are pixels, not runs.
  graphics::PcxHeader header = Header(8, 3, 2, 1, 2);
  header.encoding = 0;
  graphics::TJvPcx colour;
  // The planes come as red D0 11, green E0 22, blue F0 33, while the bitmap keeps the bytes of a
  // pixel as blue, green, red. The first pixel is therefore F0 E0 D0.
  Load(colour, FileOf(header, {0xD0, 0x11, 0xE0, 0x22, 0xF0, 0x33}));
  ASSERT_EQ(colour.PixelFormat(), rtl::pf24bit);
  EXPECT_TRUE(colour.IgnorePalette());
  EXPECT_EQ(Row(colour, 0, 6), (Bytes{0xF0, 0xE0, 0xD0, 0x33, 0x22, 0x11}));
}

TEST(PcxReader, ScanLinesLongerThan32768BytesLoad) {
  const std::uint16_t width = 12000;
  Bytes data;
  for (int plane = 0; plane < 3; ++plane) {
    // 0xF0 is a run of 48, so 12000 / 48 = 250 runs fill one plane. The planes hold 1, 2 and 3,
    // and the whole line is 36000 bytes.
    for (int run = 0; run < width / 48; ++run) data.insert(data.end(), {0xF0, static_cast<std::uint8_t>(plane + 1)});
  }
  graphics::TJvPcx bitmap;
  Load(bitmap, FileOf(Header(8, 3, width, 1, width), data));
  EXPECT_EQ(Row(bitmap, 0, 3), (Bytes{3, 2, 1}));
  // The last pixel starts at byte 11999 * 3 = 35997, beyond the 32768 mark, and its blue byte
  // comes from the third plane.
  EXPECT_EQ(bitmap.ScanLine(0)[(width - 1) * 3], 3);
}

// A PCX file that states its rows at the start and then goes on far beyond them, with the
// tail (a palette block) at its very end, all made up as it is read. Counts what is read.
class FileGoingOn : public rtl::TStream {
 public:
  // size is the length of the whole file, head and tail included. The filler must not be empty,
  // since it is repeated by taking a remainder of its length.
  FileGoingOn(Bytes head, Bytes filler, std::int64_t size, Bytes tail)
      : head_(std::move(head)), filler_(std::move(filler)), size_(size), tail_(std::move(tail)) {}

  // Makes the bytes one at a time and stops at the end of the file, so the result can be less than
  // count, or 0 at the end. A byte read twice is counted twice.
  std::int32_t Read(void* buffer, std::int32_t count) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t done = 0;
    for (; done < count && position_ < size_; ++done, ++position_) out[done] = At(position_);
    read_ += done;
    return done;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  // Moving the position adds nothing to the count of bytes read, so a reader may jump to the tail
  // at no cost.
  std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override {
    const std::int64_t base = origin == rtl::SeekOrigin::Beginning ? 0
                              : origin == rtl::SeekOrigin::Current ? position_
                                                                   : size_;
    position_ = base + offset;
    return position_;
  }
  std::int64_t Size() override { return size_; }
  std::int64_t BytesRead() const { return read_; }

 private:
  // The bytes between head and tail repeat the filler, beginning with its first byte right after
  // the head. With an empty tail, tailStart equals size_ and the tail branch is not taken for a
  // position inside the file.
  std::uint8_t At(std::int64_t at) const {
    const auto tailStart = size_ - static_cast<std::int64_t>(tail_.size());
    if (at < static_cast<std::int64_t>(head_.size())) return head_[static_cast<std::size_t>(at)];
    if (at >= tailStart) return tail_[static_cast<std::size_t>(at - tailStart)];
    return filler_[static_cast<std::size_t>(at - static_cast<std::int64_t>(head_.size())) % filler_.size()];
  }

  Bytes head_;
  Bytes filler_;
  std::int64_t size_;
  Bytes tail_;
  std::int64_t position_ = 0;
  std::int64_t read_ = 0;
};

// Decoded whole before the rows took their bytes, a gigabyte of runs of 63 needed some 30 GB.
TEST(PcxReader, DataFarPastTheLastRowIsNeitherReadNorDecoded) {
  graphics::PcxHeader raw = Header(8, 3, 2, 2, 2);
  raw.encoding = 0;
  // Exactly the 12 bytes that two rows of three 2-byte planes need. C6 and C2 would be runs if the
  // data were decoded, so they also check that raw data is left alone.
  const Bytes trueColourRows{0xC6, 0x11, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42, 0x51, 0xC2, 0x61, 0x62};
  // In the first case the run C3 31 starts in row 0 and ends in row 1, and 61 and 62 already lie
  // past the 12 bytes needed. In the second, five single bytes are followed by a run of 63 of
  // which one byte completes the third row.
  const struct {
    const char* name;
    graphics::PcxHeader header;
    Bytes rows;
    Bytes filler;
    Bytes tail;
  } cases[] = {
      {"runs of 63 after the rows",
       Header(8, 3, 2, 2, 2),
       {0xC2, 0x11, 0x21, 0x22, 0xC3, 0x31, 0xC3, 0x41, 0x51, 0x52, 0x61, 0x62},
       {0xFF, 0x00},
       {}},
      {"a run reaching past the rows",
       Header(8, 1, 2, 3, 2),
       {0x01, 0x02, 0x03, 0x04, 0x05, 0xFF, 0x06},
       {0xFF, 0x07},
       PaletteBlock()},
      {"stored raw", raw, trueColourRows, {0xC6, 0x00, 0x13}, {}},
  };
  constexpr std::int64_t kGigabyte = std::int64_t{1} << 30;
  for (const auto& c : cases) {
    graphics::TJvPcx alone;
    // The reference is the same picture with its tail straight after the rows, so the two bitmaps
    // must match whatever lies in between.
    Load(alone, FileOf(c.header, c.rows, c.tail));
    // The tail is left out of the head and passed on its own, which places it at the very end of
    // the gigabyte.
    FileGoingOn file(FileOf(c.header, c.rows), c.filler, kGigabyte, c.tail);
    graphics::TJvPcx goingOn;
    goingOn.LoadFromStream(file);
    ASSERT_EQ(goingOn.Height(), alone.Height()) << c.name;
    for (std::int32_t y = 0; y < alone.Height(); ++y) {
      const auto stride = static_cast<std::size_t>(alone.RowStride());
      // The whole stride is compared, padding at the end of the row included.
      EXPECT_EQ(Row(goingOn, y, stride), Row(alone, y, stride)) << c.name << ", row " << y;
    }
    EXPECT_EQ(Triples(goingOn, 256), Triples(alone, 256)) << c.name;
    // Less than 1 MiB of the 1 GiB may be read. The limit leaves room for reading ahead in pieces
    // but not for a pass through the file.
    EXPECT_LT(file.BytesRead(), 1 << 20) << c.name;
  }
}

// Fills whole strides, padding included, so padding that leaks into a file is visible. The i / 7
// term keeps the pattern from repeating every 256 bytes: byte 0 of row 0 is 0 and byte 256 is 36.
// Returns the bitmap it was given.
rtl::TBitmap& Paint(rtl::TBitmap& bitmap, rtl::TPixelFormat format, std::int32_t width, std::int32_t height) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (std::int64_t i = 0; i < bitmap.RowStride(); ++i) row[i] = static_cast<std::uint8_t>(i * 37 + y * 11 + i / 7);
  }
  return bitmap;
}

TEST(PcxWriter, FourBitsOfWidthTenGoIntoPlanesOfSixBytes) {
  graphics::TJvPcx bitmap;
  Paint(bitmap, rtl::pf4bit, 10, 1);
  std::uint8_t* row = bitmap.ScanLine(0);
  const Bytes nibbles{0x12, 0x48, 0xF0, 0x00, 0x0F};
  // Replaces the five bytes that hold the ten pixels; whatever follows them in the row keeps the
  // painted pattern and must not reach the file.
  std::copy(nibbles.begin(), nibbles.end(), row);
  Bytes triples(48);
  for (std::size_t i = 0; i < triples.size(); ++i) triples[i] = static_cast<std::uint8_t>(200 - i);
  graphics::MakePcxPalette(bitmap, triples);

  const Bytes file = Save(bitmap);
  EXPECT_EQ(file[3], 1);
  EXPECT_EQ(file[65], 4);
  EXPECT_EQ(Word(file, 66), 6);
  EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 64), triples);
  // Pixels 0..9 are 1 2 4 8 F 0 0 0 0 F; each plane carries bits in its first two bytes only.
  const Bytes encoded{0x88, 0x40, 0xC4, 0x00, 0x48, 0x40, 0xC4, 0x00, 0x28, 0x40, 0xC4, 0x00, 0x18, 0x40, 0xC4, 0x00};
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), encoded);

  graphics::TJvPcx loaded;
  Load(loaded, file);
  EXPECT_EQ(Row(loaded, 0, 5), nibbles);
}

TEST(PcxWriter, EightBitsOfOddWidthArePaddedAndEndWithThePaletteBlock) {
  graphics::TJvPcx bitmap;
  Paint(bitmap, rtl::pf8bit, 5, 1);
  const Bytes block = PaletteBlock();
  // The marker is skipped, because the palette is made from the colour triples alone.
  graphics::MakePcxPalette(bitmap, std::span(block).subspan(1));
  // C9 is a pixel that looks like a run byte, so the writer has to put it out as the run C1 C9.
  // The sixth byte of the line is padding and is written as 0.
  std::copy_n(Bytes{1, 2, 2, 0xC9, 3}.begin(), 5, bitmap.ScanLine(0));

  const Bytes file = Save(bitmap);
  const Bytes header(file.begin(), file.begin() + 128);
  EXPECT_EQ((Bytes{header[0], header[1], header[2], header[3]}), (Bytes{10, 5, 1, 8}));
  EXPECT_EQ(Word(file, 8), 4);
  EXPECT_EQ(Word(file, 12), 72);
  EXPECT_EQ(Word(file, 14), 72);
  EXPECT_EQ(Word(file, 66), 6);
  EXPECT_EQ(Word(file, 68), 1);
  // The first 16 colours are also written into the header's own palette, besides the full block at
  // the end of the file.
  EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 64), Bytes(block.begin() + 1, block.begin() + 49));
  EXPECT_EQ(Bytes(file.begin() + 70, file.begin() + 128), Bytes(58, 0));
  EXPECT_EQ(Bytes(file.begin() + 128, file.end() - 769), (Bytes{1, 0xC2, 2, 0xC1, 0xC9, 3, 0}));
  EXPECT_EQ(Bytes(file.end() - 769, file.end()), block);
}

// The header stores width - 1, and -1 in 16 bits is 65535. The file ends after its 128 header
// bytes.
TEST(PcxWriter, WidthZeroWritesXmax65535AndNoPixels) {
  graphics::TJvPcx bitmap;
  bitmap.SetPixelFormat(rtl::pf24bit);
  const Bytes file = Save(bitmap);
  ASSERT_EQ(file.size(), 128u);
  EXPECT_EQ(Word(file, 8), 65535);
}

TEST(PcxWriter, TrueColourLayoutsBecomeThreePlanesOfRedGreenBlue) {
  graphics::TJvPcx bitmap;
  bitmap.SetPixelFormat(rtl::pf32bit);
  bitmap.SetSize(2, 1);
  // Two pixels of blue, green, red and an unused byte. The planes gather 30 60 for red, 20 50 for
  // green and 10 40 for blue; these bytes stay below C0 and do not repeat, so they are written as
  // they are.
  const Bytes pixels{0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00};
  std::copy(pixels.begin(), pixels.end(), bitmap.ScanLine(0));
  const Bytes file = Save(bitmap);
  EXPECT_EQ((Bytes{file[3], file[65]}), (Bytes{8, 3}));
  EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 64), Bytes(48, 0));
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), (Bytes{0x30, 0x60, 0x20, 0x50, 0x10, 0x40}));
  // Saving converts the caller's bitmap itself, not a copy.
  EXPECT_EQ(bitmap.PixelFormat(), rtl::pf24bit);
}

TEST(PcxWriter, WhatItWritesReadsBackTheSame) {
  // The small widths are odd, to bring in padding and part-filled bytes. A row of 1100 bytes is
  // longer than a 1024-byte chunk, and 12000 pixels of 24 bits make a row of 36000 bytes. A colour
  // count of 0 means no palette is made or compared.
  const struct {
    rtl::TPixelFormat format;
    std::int32_t width;
    std::uint32_t colours;
  } cases[] = {
      {rtl::pf1bit, 13, 0},  {rtl::pf4bit, 7, 16},     {rtl::pf8bit, 9, 256},
      {rtl::pf24bit, 11, 0}, {rtl::pf8bit, 1100, 256}, {rtl::pf24bit, 12000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.width);
    graphics::TJvPcx bitmap;
    Paint(bitmap, c.format, c.width, 3);
    Bytes triples(c.colours * 3);
    for (std::size_t i = 0; i < triples.size(); ++i) triples[i] = static_cast<std::uint8_t>(i * 13);
    if (c.colours) graphics::MakePcxPalette(bitmap, triples);

    graphics::TJvPcx loaded;
    Load(loaded, Save(bitmap));
    ASSERT_EQ(loaded.PixelFormat(), c.format);
    ASSERT_EQ(loaded.Width(), c.width);
    // Rounds the row's bits up to bytes: 13 pixels of 1 bit take 2 bytes, 7 pixels of 4 bits take
    // 4. The painted padding beyond them is not part of the picture and is left out.
    const std::size_t used = static_cast<std::size_t>((c.width * rtl::BitsPerPixel(c.format) + 7) / 8);
    for (std::int32_t y = 0; y < 3; ++y) {
      Bytes expected = Row(bitmap, y, used);
      // Bits of the last byte past the width are not pixels.
      const int spare = static_cast<int>(used * 8) - c.width * rtl::BitsPerPixel(c.format);
      // With 13 pixels of 1 bit, 16 - 13 = 3 bits are spare and the mask is F8; with 7 pixels of 4
      // bits it is F0.
      if (spare) expected.back() &= static_cast<std::uint8_t>(0xFF << spare);
      Bytes actual = Row(loaded, y, used);
      if (spare) actual.back() &= static_cast<std::uint8_t>(0xFF << spare);
      EXPECT_EQ(actual, expected) << "row " << y;
    }
    if (c.colours) {
      EXPECT_EQ(Triples(loaded, c.colours), triples);
    }
    EXPECT_EQ(loaded.Monochrome(), c.format == rtl::pf1bit);
  }
}

}  // namespace pcx_codec_test
