#include "graphics/pcx_run_length.h"

#include <array>
#include <cstdint>

namespace graphics {
namespace {

constexpr std::uint8_t kRunFlag = 0xC0;

bool IsRunByte(std::uint8_t byte) { return byte >= kRunFlag; }

// Output of one chunk, at most two bytes per input byte when encoding and 63 per two input
// bytes when decoding.
using ChunkOutput = std::array<std::uint8_t, kPcxChunkBytes * 32>;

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
  ProcessInChunks(source, destination, [&](const std::uint8_t* chunk, std::int32_t read, std::uint8_t* output) {
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < read;) {
      if (!IsRunByte(chunk[i])) {
        output[written++] = chunk[i++];
        continue;
      }
      // A run byte that ends the chunk is read again with its value at the start of the next.
      if (i == read - 1) {
        if (read == kPcxChunkBytes) source.Seek(-1, rtl::SeekOrigin::Current);
        break;
      }
      const std::int32_t count = chunk[i] & 0x3F;
      for (std::int32_t k = 0; k < count; ++k) output[written++] = chunk[i + 1];
      i += 2;
    }
    return written;
  });
}

void PcxDecodeInPlace(rtl::TMemoryStream& stream) {
  rtl::TMemoryStream decoded;
  PcxDecode(stream, decoded);
  stream.SetSize(0);
  stream.SetPosition(0);
  stream.WriteBuffer(decoded.Memory(), static_cast<std::int32_t>(decoded.Size()));
  stream.SetPosition(0);
}

}  // namespace graphics
