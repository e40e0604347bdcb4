#include "graphics/bmp_converted_file.h"

#include <algorithm>
#include <limits>

#include "graphics/bmp_header_block.h"
#include "rtl/graphic_error.h"

namespace graphics {

std::int32_t ConvertedBmpFileSize(std::uint32_t bfOffBits, const TBmpImageLayout& layout) {
  if (bfOffBits < static_cast<std::uint32_t>(kBmpHeaderBlockSize)) rtl::RaiseInvalidBitmap();
  const std::int64_t fileSize = std::int64_t{bfOffBits} + layout.imageSize;
  if (fileSize > std::numeric_limits<std::int32_t>::max()) rtl::RaiseInvalidBitmap();
  return static_cast<std::int32_t>(fileSize);
}

std::span<std::uint8_t> GrowIntoConvertedFile(rtl::TMemoryStream& block, std::uint32_t bfOffBits,
                                              std::int32_t fileSize, rtl::TStream& source) {
  // Between the headers and the pixels lie the masks and the colour table: what the file holds
  // of them, and at most the whole of them missing at its end. A bfOffBits far past both
  // would have a few bytes of file take gigabytes of memory.
  constexpr std::int64_t kLargestMasksAndColours = 3 * 4 + 256 * 4;
  if (std::int64_t{bfOffBits} - kBmpHeaderBlockSize > std::max(BytesLeft(source), kLargestMasksAndColours)) {
    rtl::RaiseInvalidBitmap();
  }
  block.SetSize(fileSize);
  const std::span<std::uint8_t> file(block.Memory(), static_cast<std::size_t>(fileSize));
  const std::span<std::uint8_t> masksAndColours = file.subspan(kBmpHeaderBlockSize, bfOffBits - kBmpHeaderBlockSize);
  std::fill(file.begin() + kBmpHeaderBlockSize, file.end(), std::uint8_t{0});
  source.Read(masksAndColours.data(), static_cast<std::int32_t>(masksAndColours.size()));
  return file.subspan(bfOffBits);
}

std::int64_t BytesLeft(rtl::TStream& stream) {
  const std::int64_t position = stream.Position();
  const std::int64_t size = stream.Size();
  return position < 0 ? 0 : std::max<std::int64_t>(size - position, 0);
}

}  // namespace graphics
