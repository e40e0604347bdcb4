#pragma once
// A cursor over untrusted bytes. Every read checks that the bytes are there first and fails
// with "Stream read error" when they are not, so no parser indexes raw bytes on its own.
// The field reads are inline: a table of many thousand records is decoded field by field.

#include <cstddef>
#include <cstdint>
#include <span>

namespace rtl {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  // Fails unless `count` more bytes are there.
  void Need(std::size_t count) const {
    if (count > Remaining()) Short();
  }
  void Skip(std::size_t count) {
    Need(count);
    position_ += count;
  }

  std::uint8_t U8() {
    Need(1);
    return bytes_[position_++];
  }
  // little-endian
  std::uint16_t U16() {
    Need(2);
    const std::uint8_t* at = bytes_.data() + position_;
    position_ += 2;
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
  }
  // little-endian; the shifts compile to one load where the machine is little-endian too
  std::uint32_t U32() {
    Need(4);
    const std::uint8_t* at = bytes_.data() + position_;
    position_ += 4;
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
  }
  // little-endian, two's complement
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // The next `count` bytes, without copying.
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    Need(count);
    const std::span<const std::uint8_t> taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
  }

 private:
  [[noreturn]] static void Short();

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace rtl
