/*
 * Each read checks the remaining length through Need before it moves the position, so a failed
 * read leaves the cursor where it was. The position never passes the end, which keeps the unsigned
 * subtraction in Remaining from wrapping.
 */
#include "rtl/byte_reader.h"

#include "rtl/exception.h"

namespace rtl {

void ByteReader::Need(std::size_t count) const {
  if (count > Remaining()) RaiseReadError();
}

void ByteReader::Skip(std::size_t count) {
  Need(count);
  position_ += count;
}

std::uint8_t ByteReader::U8() {
  Need(1);
  return bytes_[position_++];
}

std::uint16_t ByteReader::U16() {
  Need(2);
  const std::uint16_t value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
  position_ += 2;
  return value;
}

std::uint32_t ByteReader::U32() {
  Need(4);
  std::uint32_t value = 0;
  // Starts from the last byte, so the first ends up lowest: 78 56 34 12 gives 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[position_ + static_cast<std::size_t>(i)];
  position_ += 4;
  return value;
}

std::int32_t ByteReader::I32() { return static_cast<std::int32_t>(U32()); }

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  Need(count);
  const std::span<const std::uint8_t> taken = bytes_.subspan(position_, count);
  position_ += count;
  return taken;
}

}  // namespace rtl
