#pragma once
// The writing side of ByteReader: little-endian fields one after another, into a buffer of
// its own that grows, or into the caller's bytes, so that no layout is written out by hand.
// The field writes are inline: a table of many thousand records is encoded field by field.

#include <algorithm>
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

  void U8(std::uint8_t value) { Reserve(1)[0] = value; }
  void U16(std::uint16_t value) {
    std::uint8_t* into = Reserve(2);
    into[0] = static_cast<std::uint8_t>(value);
    into[1] = static_cast<std::uint8_t>(value >> 8);
  }
  void U32(std::uint32_t value) {
    std::uint8_t* into = Reserve(4);
    into[0] = static_cast<std::uint8_t>(value);
    into[1] = static_cast<std::uint8_t>(value >> 8);
    into[2] = static_cast<std::uint8_t>(value >> 16);
    into[3] = static_cast<std::uint8_t>(value >> 24);
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }  // two's complement
  void Bytes(std::span<const std::uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), Reserve(bytes.size())); }
  void Zeros(std::size_t count) { std::fill_n(Reserve(count), count, std::uint8_t{0}); }

  // The bytes written so far into the writer's own buffer.
  const std::vector<std::uint8_t>& Written() const { return grown_; }
  std::vector<std::uint8_t> Take() {
    position_ = 0;
    return std::move(grown_);
  }

 private:
  // Where the next `count` bytes go.
  std::uint8_t* Reserve(std::size_t count) {
    if (growing_ || count > fixed_.size() - position_) return ReserveSlowly(count);
    std::uint8_t* into = fixed_.data() + position_;
    position_ += count;
    return into;
  }
  // Grows the writer's own buffer, or fails for the caller's.
  std::uint8_t* ReserveSlowly(std::size_t count);

  std::vector<std::uint8_t> grown_;
  std::span<std::uint8_t> fixed_;
  bool growing_ = true;
  std::size_t position_ = 0;
};

}  // namespace rtl
