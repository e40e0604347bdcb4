/*
 * Runs a range of the file through zlib in buffer-sized pieces and sorts the way it stops into one
 * of four outcomes. Bad packed data is reported in the outcome, while a failure to set up zlib
 * raises. The counts are brought up to date before any outcome is decided, so they hold for each
 * of them.
 */
#include "lod/packed_data_check.h"

#include <zlib.h>

#include <algorithm>

#include "rtl/exception.h"
#include "rtl/zlib_stream.h"

namespace lod {

namespace {

// Owns the zlib state so that it is released on every return and exception. A copy would release
// the same state twice, hence no copying.
class Inflater {
 public:
  Inflater() {
    if (inflateInit(&stream_) != Z_OK) rtl::Raise<rtl::EZlibError>("Error");
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

// Bytes already in `kept` count against `size`: with size 100 and 90 kept, a round of 30 adds 10.
// The caller therefore passes it empty to get the stream's first bytes.
void Keep(std::vector<std::uint8_t>* kept, const std::vector<Bytef>& output, std::size_t count, std::int32_t size) {
  if (kept == nullptr) return;
  const std::size_t room = static_cast<std::size_t>(size) - std::min(kept->size(), static_cast<std::size_t>(size));
  kept->insert(kept->end(), output.begin(), output.begin() + static_cast<std::ptrdiff_t>(std::min(count, room)));
}

}  // namespace

// Each round either takes input, gives output or ends, so a stream can never keep it going.
InflationOutcome InflatePackedData(rtl::TStream& file, std::int64_t offset, std::int32_t packedLength,
                                   std::int32_t size, std::vector<std::uint8_t>* kept) {
  Inflater inflater;
  z_stream& stream = inflater.Stream();
  std::vector<Bytef> input(rtl::kZlibBufferSize);
  std::vector<Bytef> output(rtl::kZlibBufferSize);
  std::int64_t unread = packedLength;
  InflationOutcome outcome;
  file.SeekExactly(offset);
  for (;;) {
    // Refilled only once zlib has used up the buffer, as next_in points into it and unread input
    // would be overwritten.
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
    outcome.produced += static_cast<std::int64_t>(made);
    // Input still in the buffer is not counted: a length of 100, all read, with 8 bytes left over
    // gives 92.
    outcome.consumed = packedLength - unread - stream.avail_in;
    Keep(kept, output, made, size);
    if (result == Z_STREAM_END) {
      outcome.end = outcome.produced > size ? StreamEnd::LongerThanSize : StreamEnd::Ended;
      return outcome;
    }
    // Z_BUF_ERROR only means that this call could make no progress, so it is left to the checks
    // below.
    if (result != Z_OK && result != Z_BUF_ERROR) {
      outcome.end = StreamEnd::Damaged;
      outcome.damage = stream.msg != nullptr ? stream.msg : "zlib result " + std::to_string(result);
      return outcome;
    }
    if (outcome.produced > size) {
      outcome.end = StreamEnd::LongerThanSize;
      return outcome;
    }
    // A full output buffer may mean that zlib has more to give without new input; only spare room
    // shows that the stream lacks its end.
    if (stream.avail_in == 0 && unread == 0 && stream.avail_out != 0) {
      outcome.end = StreamEnd::CutShort;
      return outcome;
    }
  }
}

}  // namespace lod
