#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "file_bytes.h"
#include "lod/archive/compression.h"
#include "rtl/memory_stream.h"
#include "rtl/page_buffer.h"

namespace compression_test {

using namespace testing_support;

// The stream zlib itself writes at the default level, handed the data a few bytes at a time.
Bytes StreamedPiecewise(const Bytes& data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, 6), Z_OK);
  Bytes out;
  Bytes buffer(4096);
  std::size_t at = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    const std::size_t piece = std::min<std::size_t>(7, data.size() - at);
    stream.next_in = const_cast<Bytef*>(data.data() + at);
    stream.avail_in = static_cast<uInt>(piece);
    at += piece;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      result = deflate(&stream, at == data.size() ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), buffer.begin(), buffer.end() - stream.avail_out);
    } while (stream.avail_out == 0 || (at == data.size() && result != Z_STREAM_END));
  }
  deflateEnd(&stream);
  return out;
}

// Repeated bytes followed by noise: near the length where the stream stops being shorter
// than the data, and on both sides of it.
Bytes Candidate(std::size_t repeated, std::size_t noise, unsigned seed) {
  Bytes data(repeated, 'r');
  const Bytes tail = RandomBytes(noise, seed);
  data.insert(data.end(), tail.begin(), tail.end());
  return data;
}

TEST(CompressIfShorterTest, GivesThePiecewiseStreamExactlyWhenItIsShorter) {
  bool sawOneShorter = false;
  bool sawEqual = false;
  for (std::size_t repeated = 0; repeated < 40; ++repeated) {
    for (std::size_t noise : {17u, 100u, 1000u, 70000u}) {
      const Bytes data = Candidate(repeated, noise, static_cast<unsigned>(repeated * 31 + noise));
      const Bytes reference = StreamedPiecewise(data);
      const std::optional<rtl::TPageBuffer> packed = lod::CompressIfShorter(data);
      ASSERT_EQ(packed.has_value(), reference.size() < data.size()) << repeated << "+" << noise;
      if (packed) {
        EXPECT_EQ(Bytes(packed->Bytes().begin(), packed->Bytes().end()), reference);
      }
      sawOneShorter = sawOneShorter || reference.size() + 1 == data.size();
      sawEqual = sawEqual || reference.size() == data.size();
    }
  }
  // The cases reach both sides of the edge, where the output buffer is exactly full.
  EXPECT_TRUE(sawOneShorter);
  EXPECT_TRUE(sawEqual);
}

TEST(CompressIfShorterTest, LargeDataIsOneStreamOfTheSameBytes) {
  Bytes data;
  for (int line = 0; data.size() < 3 * 1024 * 1024; ++line) {
    const std::string text = "line " + std::to_string(line * 7919 % 100003) + " of a text-like file\r\n";
    data.insert(data.end(), text.begin(), text.end());
  }
  const Bytes noise = RandomBytes(2 * 1024 * 1024, 5);
  data.insert(data.end(), noise.begin(), noise.end());
  const std::optional<rtl::TPageBuffer> packed = lod::CompressIfShorter(data);
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(Bytes(packed->Bytes().begin(), packed->Bytes().end()), StreamedPiecewise(data));
}

}  // namespace compression_test
