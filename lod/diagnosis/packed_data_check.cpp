/*
 * Inflates one packed stream in rounds through two fixed buffers, so its own memory use does not
 * grow with the record's claims. InflatePackedData refills the input once zlib has used it up,
 * inflates, and lets Keep pass on the part within `size`. The counts in the outcome are updated
 * before the round is judged, so each return carries them.
 */
#include "lod/diagnosis/packed_data_check.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "rtl/exception.h"
#include "rtl/zlib_stream.h"

namespace lod {

namespace {

// `before` bytes went out in earlier rounds.
void Keep(const ByteSink& sink, const std::vector<Bytef>& output, std::size_t count, std::int64_t before,
          std::int32_t size) {
  // With a size of 10, a round of 5 bytes after 8 earlier ones passes on 2, and later rounds pass
  // on none.
  if (!sink || before >= size) return;
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size - before));
  sink(std::span<const std::uint8_t>(output.data(), wanted));
}

}  // namespace

ByteSink AppendingTo(std::vector<std::uint8_t>& data) {
  return [&data](std::span<const std::uint8_t> bytes) { data.insert(data.end(), bytes.begin(), bytes.end()); };
}

// Each round either takes input, gives output or ends, so a stream can never keep it going.
InflationOutcome InflatePackedData(rtl::TStream& file, std::int64_t offset, std::int32_t packedLength,
                                   std::int32_t size, const ByteSink& sink) {
  rtl::TInflater inflater;
  z_stream& stream = inflater.Stream();
  std::vector<Bytef> input(rtl::kZlibBufferSize);
  std::vector<Bytef> output(rtl::kZlibBufferSize);
  std::int64_t unread = packedLength;
  InflationOutcome outcome;
  file.SeekExactly(offset);
  for (;;) {
    // Refilled only when empty: zlib still points into this buffer, and reading over it would lose
    // packed bytes.
    if (stream.avail_in == 0 && unread > 0) {
      const auto piece = static_cast<std::int32_t>(std::min<std::int64_t>(unread, rtl::kZlibBufferSize));
      file.ReadBuffer(input.data(), piece);
      unread -= piece;
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(piece);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = output.size() - stream.avail_out;
    Keep(sink, output, made, outcome.produced, size);
    outcome.produced += static_cast<std::int64_t>(made);
    // Input read but not used does not count: 100 packed bytes all read with 4 left in avail_in
    // give 96.
    outcome.consumed = packedLength - unread - stream.avail_in;
    if (result == Z_STREAM_END) {
      outcome.end = outcome.produced > size ? StreamEnd::LongerThanSize : StreamEnd::Ended;
      return outcome;
    }
    // Z_BUF_ERROR only says that this round could make no progress; the tests below settle what
    // that means.
    if (result != Z_OK && result != Z_BUF_ERROR) {
      outcome.end = StreamEnd::Damaged;
      outcome.damage = stream.msg != nullptr ? stream.msg : "zlib result " + std::to_string(result);
      return outcome;
    }
    if (outcome.produced > size) {
      outcome.end = StreamEnd::LongerThanSize;
      return outcome;
    }
    // A full output buffer may leave more output waiting inside zlib, so only spare room proves
    // that the stream lacks input.
    if (stream.avail_in == 0 && unread == 0 && stream.avail_out != 0) {
      outcome.end = StreamEnd::CutShort;
      return outcome;
    }
  }
}

}  // namespace lod
