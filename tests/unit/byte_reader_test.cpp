#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "rtl/exception.h"
#include "rtl/byte_reader.h"
#include "support/checked_math.h"

namespace byte_reader_test {

TEST(ByteReaderTest, ReadsLittleEndianFieldsInOrder) {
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
  EXPECT_THROW(reader.Skip(std::numeric_limits<std::size_t>::max()), rtl::EReadError);
  EXPECT_EQ(reader.Position(), 1u);
  EXPECT_EQ(reader.U16(), 0x0302);
  EXPECT_THROW(reader.U8(), rtl::EReadError);
}

TEST(CheckedMathTest, OverflowGivesNoResult) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(support::CheckedAdd<std::int32_t>(kMax - 1, 1), kMax);
  EXPECT_FALSE(support::CheckedAdd<std::int32_t>(kMax, 1));
  EXPECT_FALSE(support::CheckedAdd<std::int32_t>(std::numeric_limits<std::int32_t>::min(), -1));
  EXPECT_EQ(support::CheckedMul<std::int64_t>(0x10000, 0x8000), std::int64_t{1} << 31);
  EXPECT_FALSE(support::CheckedMul<std::int32_t>(0x10000, 0x8000));
  EXPECT_FALSE(support::CheckedMul<std::uint32_t>(0x10000, 0x10000));
  EXPECT_EQ(support::CheckedMul<std::uint32_t>(0xFFFF, 0x10001), 0xFFFFFFFFu);
}

}  // namespace byte_reader_test
