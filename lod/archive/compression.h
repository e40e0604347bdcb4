#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "rtl/page_buffer.h"

namespace lod {

// Data of this many bytes or fewer is always stored as it is.
inline constexpr std::size_t kSmallestCompressed = 17;

// The whole data as one zlib stream (level 6, 15 window bits, memory level 8) when the data is
// long enough and the stream strictly shorter; otherwise nothing, and the data is stored as it
// is.
std::optional<rtl::TPageBuffer> CompressIfShorter(std::span<const std::uint8_t> data);

}  // namespace lod
