#pragma once
// A cursor over untrusted bytes. Every read checks that the bytes are there first and fails
// with "Stream read error" when they are not, so no parser indexes raw bytes on its own.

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
  void Need(std::size_t count) const;
  void Skip(std::size_t count);

  std::uint8_t U8();
  std::uint16_t U16();  // little-endian
  std::uint32_t U32();  // little-endian
  std::int32_t I32();   // little-endian, two's complement
  // The next `count` bytes, without copying.
  std::span<const std::uint8_t> Bytes(std::size_t count);

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace rtl
