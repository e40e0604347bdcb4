#pragma once
// The writing side of ByteReader: little-endian fields one after another, into a buffer of
// its own that grows, or into the caller's bytes, so that no layout is written out by hand.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace rtl {

class ByteWriter {
 public:
  // Into a buffer of its own that grows with each write.
  ByteWriter() = default;
  // Into `into` from its start. A write past its end raises ERangeError and writes nothing.
  explicit ByteWriter(std::span<std::uint8_t> into) : fixed_(into), growing_(false) {}

  std::size_t Position() const { return position_; }

  void U8(std::uint8_t value);
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void I32(std::int32_t value);  // two's complement
  void Bytes(std::span<const std::uint8_t> bytes);
  void Zeros(std::size_t count);

  // The bytes written so far into the writer's own buffer.
  const std::vector<std::uint8_t>& Written() const { return grown_; }
  std::vector<std::uint8_t> Take() {
    position_ = 0;
    return std::move(grown_);
  }

 private:
  std::span<std::uint8_t> Reserve(std::size_t count);

  std::vector<std::uint8_t> grown_;
  std::span<std::uint8_t> fixed_;
  bool growing_ = true;
  std::size_t position_ = 0;
};

}  // namespace rtl
