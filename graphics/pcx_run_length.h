#pragma once
// The PCX run-length code: a byte of 0xC0 or more carries a count in its low six bits and
// repeats the byte after it; any other byte stands for itself. Both directions work through
// chunks of 1024 bytes, and where a chunk ends changes the bytes the encoder writes, so files
// come out the same as those of the tools that made the format.

#include "rtl/memory_stream.h"
#include "rtl/stream.h"

namespace graphics {

inline constexpr std::int32_t kPcxChunkBytes = 1024;
// Encoded runs stay at or below 48 bytes although a count could reach 63.
inline constexpr std::int32_t kPcxLongestRun = 48;

// Encodes the whole content of source from its beginning and appends it to destination.
void PcxEncode(rtl::TMemoryStream& source, rtl::TStream& destination);
// Decodes the whole content of source from its beginning and appends it to destination. A run
// byte with nothing after it at the very end is dropped.
void PcxDecode(rtl::TStream& source, rtl::TStream& destination);
// Replaces the stream's content with its decoded content.
void PcxDecodeInPlace(rtl::TMemoryStream& stream);

}  // namespace graphics
