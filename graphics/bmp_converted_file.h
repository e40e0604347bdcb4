#pragma once
// The whole bottom-up, uncompressed file that a conversion builds in memory from the header
// block: the two headers, the file's masks and colour table as they are, then the pixels.

#include <cstdint>
#include <span>

#include "graphics/bmp_image_layout.h"
#include "rtl/memory_stream.h"
#include "rtl/stream.h"

namespace graphics {

// bfOffBits + the image size. "Bitmap image is not valid" when bfOffBits lies inside the two
// headers or the file would not fit in a memory stream (2 GiB).
std::int32_t ConvertedBmpFileSize(std::uint32_t bfOffBits, const TBmpImageLayout& layout);

// Grows the header block to fileSize bytes and reads file bytes 54 up to bfOffBits into it
// from the source; what the file does not have of them is zero, and so is the pixel area,
// which it returns.
std::span<std::uint8_t> GrowIntoConvertedFile(rtl::TMemoryStream& block, std::uint32_t bfOffBits,
                                              std::int32_t fileSize, rtl::TStream& source);

// The bytes from the stream's position to its end, 0 when it cannot tell.
std::int64_t BytesLeft(rtl::TStream& stream);

}  // namespace graphics
