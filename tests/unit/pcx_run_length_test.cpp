// The PCX run-length code: exact bytes written, including where the 1024-byte chunks cut a
// run, and what the decoder makes of counts of 0 and of a run byte with nothing after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/pcx_run_length.h"
#include "rtl/memory_stream.h"

namespace pcx_run_length_test {

using Bytes = std::vector<std::uint8_t>;

Bytes Contents(rtl::TMemoryStream& stream) { return Bytes(stream.Memory(), stream.Memory() + stream.Size()); }

void Fill(rtl::TMemoryStream& stream, const Bytes& bytes) {
  stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

Bytes Encode(const Bytes& plain) {
  rtl::TMemoryStream source;
  rtl::TMemoryStream encoded;
  Fill(source, plain);
  graphics::PcxEncode(source, encoded);
  return Contents(encoded);
}

Bytes Decode(const Bytes& encoded) {
  rtl::TMemoryStream source;
  rtl::TMemoryStream plain;
  Fill(source, encoded);
  graphics::PcxDecode(source, plain);
  return Contents(plain);
}

// `count` bytes that never repeat their neighbour and stay below the run bytes.
Bytes Varied(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0x10 : 0x20);
  return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PcxRunLength, EncodesGreedilyInRunsOfAtMost48) {
  const struct {
    const char* name;
    Bytes plain;
    Bytes encoded;
  } cases[] = {
      {"runs and a lone high byte", {0x05, 0x05, 0x05, 0xC7}, {0xC3, 0x05, 0xC1, 0xC7}},
      {"a lone low byte stands for itself", {0x3F}, {0x3F}},
      {"100 equal bytes", Bytes(100, 0x07), {0xF0, 0x07, 0xF0, 0x07, 0xC4, 0x07}},
      {"a run of exactly 49", Bytes(49, 0xFF), {0xF0, 0xFF, 0xC1, 0xFF}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.plain), c.encoded) << c.name;
    EXPECT_EQ(Decode(c.encoded), c.plain) << c.name;
  }
}

TEST(PcxRunLength, ARunCutByAFullChunkIsReadAgainWithTheNextChunk) {
  // 1020 varied bytes, then ten equal ones: the first chunk holds four of them and leaves them
  // for the second, which encodes all ten as one run.
  const Bytes plain = Concat(Varied(1020), Bytes(10, 0x33));
  const Bytes expected = Concat(Varied(1020), {0xCA, 0x33});
  EXPECT_EQ(Encode(plain), expected);
  EXPECT_EQ(Decode(expected), plain);
}

TEST(PcxRunLength, ARunStartingOnTheLastByteOfAFullChunkEndsThere) {
  // 1023 varied bytes, then two equal high bytes: a run of one ends the first chunk and the
  // second chunk emits the other; they are not joined into C2 E0.
  const Bytes plain = Concat(Varied(1023), {0xE0, 0xE0});
  EXPECT_EQ(Encode(plain), Concat(Varied(1023), {0xC1, 0xE0, 0xC1, 0xE0}));
}

TEST(PcxRunLength, ARunOf48EndingAFullChunkIsEmittedThere) {
  const Bytes plain = Concat(Concat(Varied(976), Bytes(48, 0x44)), Bytes(2, 0x44));
  EXPECT_EQ(Encode(plain), Concat(Varied(976), {0xF0, 0x44, 0xC2, 0x44}));
}

TEST(PcxRunLength, DecoderTakesCountZeroAndDropsATrailingRunByte) {
  EXPECT_EQ(Decode({0x01, 0xC0, 0x99, 0x02}), (Bytes{0x01, 0x02}));
  EXPECT_EQ(Decode({0x01, 0xC5}), (Bytes{0x01}));
  EXPECT_EQ(Decode({0xFF, 0x00}), Bytes(63, 0x00));
}

TEST(PcxRunLength, DecoderReadsARunByteThatEndsAFullChunkWithItsValue) {
  // At the end of a 1024-byte chunk, and of the 64 KiB piece the decoder reads at a time.
  for (const std::size_t before : {std::size_t{1023}, std::size_t{65535}}) {
    const Bytes encoded = Concat(Varied(before), {0xC4, 0x66, 0x01});
    EXPECT_EQ(Decode(encoded), Concat(Concat(Varied(before), Bytes(4, 0x66)), {0x01})) << before;
  }
}

// Rows are decoded one at a time, and a run goes on from one row into the next.
TEST(PcxRunLength, DecodingInPartsGivesTheSameBytesAsDecodingWhole) {
  Bytes encoded;
  for (std::size_t i = 0; i < 9000; ++i) {
    encoded.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0xC0 + i % 64 : (i * 7) % 256));
  }
  const Bytes whole = Decode(encoded);
  for (const std::size_t part : {std::size_t{1}, std::size_t{5}, std::size_t{63}, std::size_t{4000}}) {
    rtl::TMemoryStream source;
    Fill(source, encoded);
    source.SetPosition(0);
    graphics::PcxRunLengthDecoder decoder(source, source.Size());
    // Passing over bytes counts them as decoding them would.
    EXPECT_EQ(decoder.Skip(static_cast<std::int64_t>(part)), static_cast<std::int64_t>(part));
    Bytes parts(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(part));
    Bytes piece(part);
    while (const std::size_t decoded = decoder.Decode(piece))
      parts.insert(parts.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(decoded));
    EXPECT_EQ(parts, whole) << "parts of " << part;
    EXPECT_EQ(decoder.Skip(1), 0) << "parts of " << part;
  }
}

TEST(PcxRunLength, LongDataRoundTripsAndDecodingInPlaceReplacesTheContent) {
  Bytes plain;
  for (std::size_t i = 0; i < 5000; ++i)
    plain.push_back(static_cast<std::uint8_t>((i / 37) * 29 + (i % 5 == 0 ? i : 0)));
  const Bytes encoded = Encode(plain);
  EXPECT_EQ(Decode(encoded), plain);

  rtl::TMemoryStream stream;
  Fill(stream, encoded);
  graphics::PcxDecodeInPlace(stream);
  EXPECT_EQ(Contents(stream), plain);
}

TEST(PcxRunLength, EncoderAppendsToWhatTheDestinationHolds) {
  rtl::TMemoryStream source;
  rtl::TMemoryStream destination;
  Fill(source, {0x01, 0x01});
  Fill(destination, {0xAA});
  graphics::PcxEncode(source, destination);
  EXPECT_EQ(Contents(destination), (Bytes{0xAA, 0xC2, 0x01}));
}

}  // namespace pcx_run_length_test
