#include "graphics/pcx_run_length.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace graphics {
namespace {

constexpr std::uint8_t kRunFlag = 0xC0;

bool IsRunByte(std::uint8_t byte) { return byte >= kRunFlag; }

// Output of one chunk: at most two bytes per input byte.
using ChunkOutput = std::array<std::uint8_t, kPcxChunkBytes * 2>;
// Encoded bytes read from the source at a time by the decoder.
constexpr std::int64_t kDecoderPieceBytes = 64 * 1024;

std::int32_t RunLength(const std::uint8_t* chunk, std::int32_t start, std::int32_t count) {
  std::int32_t run = 1;
  while (run < kPcxLongestRun && start + run < count && chunk[start + run] == chunk[start]) ++run;
  return run;
}

std::int32_t EmitRun(std::uint8_t value, std::int32_t run, std::uint8_t* out) {
  if (run == 1 && !IsRunByte(value)) {
    out[0] = value;
    return 1;
  }
  out[0] = static_cast<std::uint8_t>(kRunFlag + run);
  out[1] = value;
  return 2;
}

// Reads the source from its beginning in chunks of 1024 bytes and appends what `process` makes
// of each to the destination. `process` may move the source back to have bytes read again.
template <class Process>
void ProcessInChunks(rtl::TStream& source, rtl::TStream& destination, Process process) {
  std::array<std::uint8_t, kPcxChunkBytes> chunk;
  ChunkOutput output;
  source.SetPosition(0);
  std::int32_t read = 0;
  do {
    read = source.Read(chunk.data(), kPcxChunkBytes);
    destination.WriteBuffer(output.data(), process(chunk.data(), read, output.data()));
  } while (read == kPcxChunkBytes);
}

}  // namespace

void PcxEncode(rtl::TMemoryStream& source, rtl::TStream& destination) {
  ProcessInChunks(source, destination, [&](const std::uint8_t* chunk, std::int32_t read, std::uint8_t* output) {
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < read;) {
      const std::int32_t run = RunLength(chunk, i, read);
      // A run cut short by a full chunk's end may go on in the next chunk: read it again there.
      if (i + run == read && read == kPcxChunkBytes && run >= 2 && run < kPcxLongestRun) {
        source.Seek(-run, rtl::SeekOrigin::Current);
        break;
      }
      written += EmitRun(chunk[i], run, output + written);
      i += run;
    }
    return written;
  });
}

void PcxDecode(rtl::TStream& source, rtl::TStream& destination) {
  source.SetPosition(0);
  PcxRunLengthDecoder decoder(source, source.Size());
  std::array<std::uint8_t, kPcxChunkBytes * 32> output;
  while (const std::size_t decoded = decoder.Decode(output)) {
    destination.WriteBuffer(output.data(), static_cast<std::int32_t>(decoded));
  }
}

void PcxDecodeInPlace(rtl::TMemoryStream& stream) {
  rtl::TMemoryStream decoded;
  PcxDecode(stream, decoded);
  stream.SetSize(0);
  stream.SetPosition(0);
  stream.WriteBuffer(decoded.Memory(), static_cast<std::int32_t>(decoded.Size()));
  stream.SetPosition(0);
}

PcxRunLengthDecoder::PcxRunLengthDecoder(rtl::TStream& source, std::int64_t length)
    : source_(source), unread_(length), piece_(static_cast<std::size_t>(std::min(length, kDecoderPieceBytes))) {}

std::size_t PcxRunLengthDecoder::Decode(std::span<std::uint8_t> out) {
  return static_cast<std::size_t>(Produce<true>(out.data(), static_cast<std::int64_t>(out.size())));
}

std::int64_t PcxRunLengthDecoder::Skip(std::int64_t count) { return Produce<false>(nullptr, count); }

bool PcxRunLengthDecoder::Refill() {
  if (unread_ == 0) return false;
  const auto count = static_cast<std::int32_t>(std::min(unread_, kDecoderPieceBytes));
  source_.ReadBuffer(piece_.data(), count);
  unread_ -= count;
  at_ = piece_.data();
  end_ = at_ + count;
  return true;
}

// The same bytes as decoding the whole data in chunks gives: a run byte cut off by a chunk's
// end is read again with its value, and only one at the very end of the data is dropped.
template <bool kKeep>
std::int64_t PcxRunLengthDecoder::Produce(std::uint8_t* out, std::int64_t count) {
  std::int64_t produced = 0;
  while (produced < count) {
    if (runLeft_ > 0) {
      const std::int32_t take = static_cast<std::int32_t>(std::min<std::int64_t>(runLeft_, count - produced));
      if constexpr (kKeep) std::memset(out + produced, runValue_, static_cast<std::size_t>(take));
      produced += take;
      runLeft_ -= take;
      continue;
    }
    if (at_ == end_ && !Refill()) break;
    if (!IsRunByte(*at_)) {
      const std::uint8_t* literals = at_;
      const std::uint8_t* stop = at_ + std::min<std::int64_t>(end_ - at_, count - produced);
      while (at_ < stop && !IsRunByte(*at_)) ++at_;
      if constexpr (kKeep) std::memcpy(out + produced, literals, static_cast<std::size_t>(at_ - literals));
      produced += at_ - literals;
      continue;
    }
    const std::uint8_t runByte = *at_++;
    if (at_ == end_ && !Refill()) break;
    runValue_ = *at_++;
    runLeft_ = runByte & 0x3F;
  }
  return produced;
}

}  // namespace graphics
