/*
 * Checks the decompression stream against data packed by zlib itself, so the expected bytes never
 * depend on the class under test. Samples are packed with one-shot zlib calls, loaded into a
 * memory stream rewound to its start, and pulled out through repeated reads of a chosen size. The
 * remaining tests change one side of that path: a source that hands over little at a time, a
 * truncated source, damaged bytes, or a stream that asks for a dictionary. Truncation must end in
 * a short read, while damage must surface as the zlib exception, whose message the failure tests
 * compare.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "rtl/exception.h"
#include "rtl/memory_stream.h"
#include "rtl/zlib_stream.h"

namespace zlib_stream_test {

using rtl::TDecompressionStream;
using rtl::TMemoryStream;
using testing_support::Bytes;
using testing_support::RandomBytes;
using testing_support::ToBytes;

// Text-like data that compresses well but not trivially.
Bytes Repetitive(std::size_t count) {
  const std::string words = "the archive keeps bitmaps, sprites and texts; ";
  Bytes bytes(count);
  // Stepping by 7 through the 46 characters visits them all before repeating, and i / 97 shifts
  // the phase by one every 97 bytes: i = 96 picks index 28, i = 97 picks 36 rather than 35.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(words[(i * 7 + i / 97) % words.size()]);
  return bytes;
}

Bytes Compress2(const Bytes& data, int level) {
  // Goes in as the buffer's capacity and comes back as the packed length, hence the resize below.
  // The bound guarantees that a single call has enough room.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
  out.resize(size);
  return out;
}

Bytes Uncompress(const Bytes& packed, std::size_t size) {
  Bytes out(size);
  uLongf got = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(out.data(), &got, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
  out.resize(got);
  return out;
}

Bytes Content(TMemoryStream& stream) { return Bytes(stream.Memory(), stream.Memory() + stream.Size()); }

// Returns the caller's own stream, so it must outlive any decompressor built on it. Writing leaves
// the position at the end; without the rewind the decompressor would find no input.
TMemoryStream* SourceOf(const Bytes& packed, TMemoryStream& stream) {
  stream.WriteBuffer(packed.data(), static_cast<std::int32_t>(packed.size()));
  stream.SetPosition(0);
  return &stream;
}

// Reads until the stream gives nothing more, `piece` bytes a call.
Bytes InflateAll(rtl::TStream& source, std::int32_t piece) {
  TDecompressionStream decompressor(source);
  Bytes out;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(piece));
  for (;;) {
    const std::int32_t got = decompressor.Read(buffer.data(), piece);
    // A read shorter than asked doesn't end the loop; only zero or less does, so one further read
    // always follows the last data.
    if (got <= 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

// Turns the outcome into text for a plain comparison. Only the zlib exception is caught; another
// type would escape and fail the calling test.
std::string ZlibFailure(const Bytes& packed) {
  TMemoryStream source;
  try {
    InflateAll(*SourceOf(packed, source), 4096);
  } catch (const rtl::EZlibError& e) {
    EXPECT_NE(e.Address(), nullptr);
    return e.Message();
  }
  return "no failure";
}

struct Sample {
  const char* name;
  Bytes data;
};

std::vector<Sample> Samples() {
  return {{"empty", {}},
          {"short", ToBytes("hello, hello, hello")},
          {"repetitive", Repetitive(300000)},
          {"random", RandomBytes(100000, 7)},
          {"zeros", Bytes(200000, 0)}};
}

TEST(DecompressionStreamTest, RoundTripsWhateverTheReadSize) {
  for (const Sample& sample : Samples()) {
    const Bytes packed = Compress2(sample.data, 6);
    for (const std::int32_t piece : {1, 1000, 65536, 70000, 400000}) {
      // The 100000 random bytes still go through one at a time; only the 300000 and 200000 byte
      // samples are skipped.
      if (piece == 1 && sample.data.size() > 100000) continue;  // slow and adds nothing
      TMemoryStream source;
      EXPECT_EQ(InflateAll(*SourceOf(packed, source), piece), sample.data) << sample.name << " by " << piece;
    }
  }
}

TEST(DecompressionStreamTest, OneReadStopsAtTheStreamEndAndLaterReadsGiveNothing) {
  const Bytes data = Repetitive(300000);
  TMemoryStream source;
  TDecompressionStream decompressor(*SourceOf(Compress2(data, 6), source));
  // Asks for 301000 bytes where 300000 exist, so the result must be the count delivered, not the
  // count requested.
  Bytes out(data.size() + 1000);
  EXPECT_EQ(decompressor.Read(out.data(), static_cast<std::int32_t>(out.size())),
            static_cast<std::int32_t>(data.size()));
  out.resize(data.size());
  EXPECT_EQ(out, data);
  EXPECT_EQ(decompressor.Position(), static_cast<std::int64_t>(data.size()));
  std::uint8_t more[16];
  EXPECT_EQ(decompressor.Read(more, 16), 0);
}

// Gives the compressed data a few bytes at a time, as a slow source would.
class TricklingSource : public rtl::TStream {
 public:
  explicit TricklingSource(const Bytes& data) : data_(data) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    // The remaining length caps the last piece and then yields 0, which signals the end: 30 bytes
    // arrive as 13, 13, 4, 0.
    const auto moved =
        static_cast<std::int32_t>(std::min<std::size_t>({static_cast<std::size_t>(count), 13, data_.size() - at_}));
    std::memcpy(buffer, data_.data() + at_, static_cast<std::size_t>(moved));
    at_ += static_cast<std::size_t>(moved);
    return moved;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  // Ignores its arguments and only reports the current offset; this source cannot be repositioned.
  std::int64_t Seek(std::int64_t, rtl::SeekOrigin) override { return static_cast<std::int64_t>(at_); }

 private:
  // Held by reference, so the packed bytes must outlive the source.
  const Bytes& data_;
  std::size_t at_ = 0;
};

TEST(DecompressionStreamTest, ASourceGivingShortPiecesIsReadUntilItEnds) {
  const Bytes data = Repetitive(150000);
  const Bytes packed = Compress2(data, 6);
  TricklingSource source(packed);
  TDecompressionStream decompressor(source);
  Bytes out(data.size());
  EXPECT_EQ(decompressor.Read(out.data(), static_cast<std::int32_t>(out.size())),
            static_cast<std::int32_t>(data.size()));
  EXPECT_EQ(out, data);
}

TEST(DecompressionStreamTest, ASourceEndingEarlyGivesAShortReadWithoutFailing) {
  const Bytes data = RandomBytes(200000, 3);  // stored blocks: output follows input closely
  const Bytes packed = Compress2(data, 6);
  struct Case {
    std::size_t kept;
    std::size_t fewest;
    std::size_t most;
  };
  const Case cases[] = {
      {2, 0, 0},                                      // the header only
      {packed.size() / 2, 1, data.size() - 1},        // half the blocks
      {packed.size() - 4, data.size(), data.size()},  // all but the checksum
  };
  for (const Case& c : cases) {
    TMemoryStream source;
    TDecompressionStream decompressor(*SourceOf(Bytes(packed.begin(), packed.begin() + c.kept), source));
    Bytes out(data.size() + 10);
    // Stays negative if the read throws, so the assertion below stops the test before the value is
    // converted to an unsigned size.
    std::int32_t got = -1;
    EXPECT_NO_THROW(got = decompressor.Read(out.data(), static_cast<std::int32_t>(out.size()))) << c.kept;
    ASSERT_GE(got, 0) << c.kept;
    EXPECT_GE(static_cast<std::size_t>(got), c.fewest) << c.kept;
    EXPECT_LE(static_cast<std::size_t>(got), c.most) << c.kept;
    out.resize(static_cast<std::size_t>(got));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << c.kept;
  }
}

TEST(DecompressionStreamTest, CorruptDataFailsWithError) {
  const Bytes data = Repetitive(50000);
  const Bytes packed = Compress2(data, 6);

  Bytes badHeader = packed;
  badHeader[0] = 0x00;
  EXPECT_EQ(ZlibFailure(badHeader), "Error");

  Bytes badChecksum = packed;
  // Flipping every bit guarantees a different checksum byte. It sits at the very end, so the
  // failure can only appear once all the data has been inflated.
  badChecksum.back() ^= 0xFF;
  EXPECT_EQ(ZlibFailure(badChecksum), "Error");

  Bytes badBlock = packed;
  badBlock[2] = 0xFF;  // the first block header: a reserved block type
  EXPECT_EQ(ZlibFailure(badBlock), "Error");

  // The first two bytes, 0x6E 0x6F, make 28271, which is not a multiple of 31 as a zlib header
  // must be.
  EXPECT_EQ(ZlibFailure(ToBytes("not zlib at all")), "Error");
}

TEST(DecompressionStreamTest, AStreamWantingAPresetDictionaryFails) {
  const Bytes dictionary = ToBytes("hello world");
  const Bytes data = ToBytes("hello world, hello world");
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 6), Z_OK);
  // Has to come after the init and before the first deflate call, so that the header records that
  // a dictionary is required.
  ASSERT_EQ(deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())), Z_OK);
  Bytes packed(256);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  // Finishing in one call works only if the output buffer holds everything; 256 bytes are ample
  // for 24 bytes of input.
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  packed.resize(z.total_out);
  deflateEnd(&z);

  EXPECT_EQ(ZlibFailure(packed), "Error");
}

}  // namespace zlib_stream_test
