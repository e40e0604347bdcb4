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
    compressor.Finish();
  }
  return packed;
}

StoredBytes ChooseStoredBytes(const std::vector<std::uint8_t>& data) {
  if (data.size() >= kSmallestCompressed) {
    std::vector<std::uint8_t> packed = CompressBytes(data);
    if (packed.size() < data.size()) return StoredBytes{std::move(packed), true};
  }
  return StoredBytes{data, false};
}

}  // namespace lod
