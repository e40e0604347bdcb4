/*
 * Loads a top-down BMP as a bottom-up one. The header is checked against the bytes left and
 * rewritten, the stream grows to its final size, and each row is read straight into its mirrored
 * place, so no second buffer or swap is needed.
 */
#include "graphics/bmp_top_down_flip.h"

#include "graphics/bmp_converted_file.h"
#include "graphics/bmp_header_block.h"
#include "graphics/bmp_image_layout.h"
#include "rtl/exception.h"

namespace graphics {

void FlipBmpTopDown(rtl::TMemoryStream& headerBlock, rtl::TStream& source) {
  const TBmpHeaderFields header = ReadBmpHeaderFields(headerBlock);
  const TBmpImageLayout layout = BmpImageLayout(header.biWidth, header.biHeight, header.biBitCount);
  const std::int32_t fileSize = ConvertedBmpFileSize(header.bfOffBits, layout);
  // A short file fails here rather than after a header's worth of memory has been taken.
  const std::int64_t needed = std::int64_t{header.bfOffBits} - kBmpHeaderBlockSize + layout.imageSize;
  // The need covers everything between the header block and the end of the pixels: bfOffBits 1078
  // and 10000 image bytes take 1024 + 10000.
  if (layout.imageSize > 0 && BytesLeft(source) < needed) rtl::RaiseReadError();

  WriteBmpField(headerBlock, TBmpField::biHeight, static_cast<std::uint32_t>(layout.rowCount));
  WriteBmpField(headerBlock, TBmpField::biSizeImage, static_cast<std::uint32_t>(layout.imageSize));
  WriteBmpField(headerBlock, TBmpField::bfSize, static_cast<std::uint32_t>(fileSize));
  const std::span<std::uint8_t> pixels = GrowIntoConvertedFile(headerBlock, header.bfOffBits, fileSize, source);
  if (layout.rowSize == 0) return;
  for (std::int64_t fileRow = 0; fileRow < layout.rowCount; ++fileRow) {
    // Of 3 rows, file row 0 lands in memory row 2.
    const std::int64_t memoryRow = layout.rowCount - 1 - fileRow;
    source.ReadBuffer(pixels.data() + memoryRow * layout.rowSize, static_cast<std::int32_t>(layout.rowSize));
  }
}

}  // namespace graphics
