/*
 * Packs data into a zlib stream in memory and gives it back only when that saves space.
 */
#include "lod/compression.h"

#include "rtl/zlib_stream.h"
#include "support/array_stream.h"

namespace lod {

std::vector<std::uint8_t> CompressBytes(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> packed;
  {
    support::TKwArrayStream target(packed);
    rtl::TCompressionStream compressor(target);
    compressor.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    // Ends the zlib stream; without it packed could lack its last bytes.
    compressor.Finish();
  }
  return packed;
}

std::optional<std::vector<std::uint8_t>> CompressIfShorter(const std::vector<std::uint8_t>& data) {
  if (data.size() < kSmallestCompressed) return std::nullopt;
  std::vector<std::uint8_t> packed = CompressBytes(data);
  // Equal length is no gain: 40 bytes that pack to 40 give nullopt.
  if (packed.size() >= data.size()) return std::nullopt;
  return packed;
}

}  // namespace lod
