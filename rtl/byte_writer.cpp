/*
 * Every write gets its room from Reserve, which picks the growing or the fixed buffer and advances
 * the position; the field methods then just fill the span they are given.
 */
#include "rtl/byte_writer.h"

#include <algorithm>

#include "rtl/exception.h"

namespace rtl {

std::span<std::uint8_t> ByteWriter::Reserve(std::size_t count) {
  std::span<std::uint8_t> into;
  if (growing_) {
    grown_.resize(position_ + count);
    // This span is good only until the next Reserve, as a later resize may move the buffer.
    into = std::span<std::uint8_t>(grown_).subspan(position_);
  } else {
    // Compared by subtraction because adding a huge count to the position could wrap and pass the
    // check.
    if (count > fixed_.size() - position_) RaiseRangeError();
    into = fixed_.subspan(position_, count);
  }
  position_ += count;
  return into;
}

void ByteWriter::U8(std::uint8_t value) { Reserve(1)[0] = value; }

void ByteWriter::U16(std::uint16_t value) {
  const std::span<std::uint8_t> into = Reserve(2);
  into[0] = static_cast<std::uint8_t>(value);
  into[1] = static_cast<std::uint8_t>(value >> 8);
}

void ByteWriter::U32(std::uint32_t value) {
  const std::span<std::uint8_t> into = Reserve(4);
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (std::size_t i = 0; i < 4; ++i) into[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ByteWriter::I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

void ByteWriter::Bytes(std::span<const std::uint8_t> bytes) {
  const std::span<std::uint8_t> into = Reserve(bytes.size());
  std::copy(bytes.begin(), bytes.end(), into.begin());
}

void ByteWriter::Zeros(std::size_t count) {
  const std::span<std::uint8_t> into = Reserve(count);
  std::fill(into.begin(), into.end(), std::uint8_t{0});
}

}  // namespace rtl
