/*
 * Checks the reader and writer for little-endian binary fields and the overflow-checked arithmetic
 * for sizes. The reader and writer each move a position forward field by field, and a field that
 * does not fit throws and leaves that position where it was. The writer either grows its own
 * storage or fills a span given by the caller; in the first form its output is fed back to the
 * reader. The checked functions return an empty result instead of a wrapped number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "rtl/byte_reader.h"
#include "rtl/byte_writer.h"
#include "rtl/checked_size.h"
#include "rtl/exception.h"

namespace byte_reader_test {

TEST(ByteReaderTest, ReadsLittleEndianFieldsInOrder) {
  // The bytes of each wider field differ, so a wrong order shows: 34 12 must read as 0x1234. FE FF
  // FF FF is -2 when read as signed.
  const std::vector<std::uint8_t> bytes{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'};
  rtl::ByteReader reader(bytes);
  EXPECT_EQ(reader.U8(), 0x01);
  EXPECT_EQ(reader.U16(), 0x1234);
  EXPECT_EQ(reader.U32(), 0x12345678u);
  EXPECT_EQ(reader.I32(), -2);
  const auto rest = reader.Bytes(2);
  EXPECT_EQ(std::vector<std::uint8_t>(rest.begin(), rest.end()), (std::vector<std::uint8_t>{'a', 'b'}));
  EXPECT_EQ(reader.Remaining(), 0u);
}

// A field that runs past the end fails as a read error and consumes nothing.
TEST(ByteReaderTest, AFieldPastTheEndFailsWithoutMoving) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  rtl::ByteReader reader(bytes);
  reader.Skip(1);
  EXPECT_THROW(reader.U32(), rtl::EReadError);
  EXPECT_THROW(reader.Bytes(3), rtl::EReadError);
  // Adding this count to position 1 would wrap to 0, so a bounds check made by plain addition
  // would let it through.
  EXPECT_THROW(reader.Skip(std::numeric_limits<std::size_t>::max()), rtl::EReadError);
  EXPECT_EQ(reader.Position(), 1u);
  EXPECT_EQ(reader.U16(), 0x0302);
  EXPECT_THROW(reader.U8(), rtl::EReadError);
}

TEST(CheckedMathTest, OverflowGivesNoResult) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(rtl::CheckedAdd<std::int32_t>(kMax - 1, 1), kMax);
  EXPECT_FALSE(rtl::CheckedAdd<std::int32_t>(kMax, 1));
  EXPECT_FALSE(rtl::CheckedAdd<std::int32_t>(std::numeric_limits<std::int32_t>::min(), -1));
  EXPECT_EQ(rtl::CheckedMul<std::int64_t>(0x10000, 0x8000), std::int64_t{1} << 31);
  EXPECT_FALSE(rtl::CheckedMul<std::int32_t>(0x10000, 0x8000));
  // The product is 2^32, one past the largest 32-bit unsigned value; the next line reaches that
  // value exactly.
  EXPECT_FALSE(rtl::CheckedMul<std::uint32_t>(0x10000, 0x10000));
  EXPECT_EQ(rtl::CheckedMul<std::uint32_t>(0xFFFF, 0x10001), 0xFFFFFFFFu);
}

TEST(CheckedMathTest, AnImageSizeIsAtMost2GiBLessOneByte) {
  EXPECT_EQ(rtl::CheckedImageSize(0x10000, 0x7FFF), std::int64_t{0x7FFF0000});
  EXPECT_EQ(rtl::CheckedImageSize(1, rtl::kMaxImageSize), rtl::kMaxImageSize);
  // 2 * 0x40000000 is 2^31, one byte over the limit. The next product, 2^64, would wrap to 0 in 64
  // bits.
  EXPECT_FALSE(rtl::CheckedImageSize(2, 0x40000000));
  EXPECT_FALSE(rtl::CheckedImageSize(std::int64_t{1} << 32, std::int64_t{1} << 32));
  EXPECT_FALSE(rtl::CheckedImageSize(-4, 1));
}

// Every field the reader reads, written by the writer, comes back as it went in, in the byte
// order of the file formats.
TEST(ByteWriterTest, WritesTheFieldsTheReaderReadsBack) {
  rtl::ByteWriter out;
  out.U8(0x01);
  out.U16(0x1234);
  out.U32(0x12345678u);
  out.I32(-2);
  out.Bytes(std::vector<std::uint8_t>{'a', 'b'});
  out.Zeros(2);
  const std::vector<std::uint8_t> expected{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE,
                                           0xFF, 0xFF, 0xFF, 'a',  'b',  0,    0};
  EXPECT_EQ(out.Written(), expected);
  EXPECT_EQ(out.Position(), expected.size());

  rtl::ByteReader in(out.Written());
  EXPECT_EQ(in.U8(), 0x01);
  EXPECT_EQ(in.U16(), 0x1234);
  EXPECT_EQ(in.U32(), 0x12345678u);
  EXPECT_EQ(in.I32(), -2);
}

// Into the caller's bytes, a field that does not fit is refused whole: nothing past the end,
// and nothing of the field before it.
TEST(ByteWriterTest, IntoAFixedBufferAFieldPastTheEndFailsAndWritesNothing) {
  std::vector<std::uint8_t> bytes(7, 0xEE);
  // The writer gets 6 of the 7 bytes; the last 0xEE stays outside its span and shows any write
  // past the end.
  rtl::ByteWriter out(std::span<std::uint8_t>(bytes).first(6));
  out.U32(0x04030201u);
  EXPECT_THROW(out.U32(0), rtl::ERangeError);
  EXPECT_THROW(out.Zeros(3), rtl::ERangeError);
  EXPECT_EQ(out.Position(), 4u);
  // Two bytes are left after the refused fields, so this one still fits and fills the span
  // exactly.
  out.U16(0x0605);
  EXPECT_THROW(out.U8(0), rtl::ERangeError);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0xEE}));
}

}  // namespace byte_reader_test
