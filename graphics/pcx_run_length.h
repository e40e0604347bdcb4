#pragma once
// The PCX run-length code: a byte of 0xC0 or more carries a count in its low six bits and
// repeats the byte after it; any other byte stands for itself. Both directions work through
// chunks of 1024 bytes, and where a chunk ends changes the bytes the encoder writes, so files
// come out the same as those of the tools that made the format.

#include <cstdint>
#include <span>
#include <vector>

#include "rtl/memory_stream.h"
#include "rtl/stream.h"

namespace graphics {

inline constexpr std::int32_t kPcxChunkBytes = 1024;
// Encoded runs stay at or below 48 bytes although a count could reach 63.
inline constexpr std::int32_t kPcxLongestRun = 48;

// Encodes the whole content of source from its beginning and appends it to destination.
void PcxEncode(rtl::TMemoryStream& source, rtl::TStream& destination);
// Decodes the whole content of source from its beginning and appends it to destination. A run
// byte with nothing after it at the very end is dropped.
void PcxDecode(rtl::TStream& source, rtl::TStream& destination);
// Replaces the stream's content with its decoded content. Part of the codec's interface,
// though the reader decodes rows as it goes and only tests call it.
void PcxDecodeInPlace(rtl::TMemoryStream& stream);

// Decodes only as much as is asked for: two bytes of input can stand for 63 of output, so
// data that goes on past what a caller needs must cost neither memory nor time. Reads the
// source in pieces, from its position at construction on.
class PcxRunLengthDecoder {
 public:
  // Decodes the `length` encoded bytes that follow the source's position.
  PcxRunLengthDecoder(rtl::TStream& source, std::int64_t length);

  // Fills `out` with the next decoded bytes; returns how many, fewer only where the data ends.
  std::size_t Decode(std::span<std::uint8_t> out);
  // Passes over up to `count` decoded bytes without keeping them; returns how many there were.
  std::int64_t Skip(std::int64_t count);

 private:
  template <bool kKeep>
  std::int64_t Produce(std::uint8_t* out, std::int64_t count);
  bool Refill();

  rtl::TStream& source_;
  std::int64_t unread_;
  std::vector<std::uint8_t> piece_;
  const std::uint8_t* at_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint8_t runValue_ = 0;
  std::int32_t runLeft_ = 0;
};

}  // namespace graphics
