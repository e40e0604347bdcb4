#pragma once

#include <cstdint>
#include <vector>

namespace lod {

// Data of this many bytes or fewer is always stored as it is.
inline constexpr std::size_t kSmallestCompressed = 17;

struct StoredBytes {
  std::vector<std::uint8_t> bytes;
  bool compressed = false;
};

// The whole data as one zlib stream (level 6, 15 window bits, memory level 8).
std::vector<std::uint8_t> CompressBytes(const std::vector<std::uint8_t>& data);
// The zlib stream when it is strictly shorter than the data, else the data itself.
StoredBytes ChooseStoredBytes(const std::vector<std::uint8_t>& data);

}  // namespace lod
