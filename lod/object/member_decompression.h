#pragma once

#include <cstdint>
#include <string>

#include "rtl/stream.h"

namespace lod {

// Exactly `size` bytes of the zlib stream that starts at the source's position, and not one
// more. The result grows as the bytes arrive, so a size that the stream cannot fill fails as
// soon as the stream or the source ends, not after allocating that size first. `member` names
// the member in that failure's message. Defined for std::string and byte arrays.
template <class Bytes>
void DecompressMember(rtl::TStream& source, std::int32_t size, const std::string& member, Bytes& result);

}  // namespace lod
