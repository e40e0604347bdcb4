/*
 * Expands an 8-bit run-length BMP inside the stream that holds its header block. Sizes are
 * computed and checked from the header before that stream grows. The source is then consumed in
 * file order, compressed bytes last, and decoded into the grown stream.
 */
#include "graphics/bmp_rle8_expansion.h"

#include <algorithm>
#include <vector>

#include "graphics/bmp_converted_file.h"
#include "graphics/bmp_header_block.h"
#include "graphics/bmp_image_layout.h"
#include "rtl/bmp_rle.h"
#include "rtl/graphic_error.h"

namespace graphics {

namespace {

// Never more than the file has, so a bfSize that overstates the data costs no memory.
std::vector<std::uint8_t> ReadCompressedData(rtl::TStream& source, std::uint32_t length) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min<std::int64_t>(length, BytesLeft(source))));
  const std::int32_t read = source.Read(data.data(), static_cast<std::int32_t>(data.size()));
  // Cuts the buffer to what was really read, so the decoder sees no filler bytes after a short
  // read.
  data.resize(static_cast<std::size_t>(std::max(read, 0)));
  return data;
}

}  // namespace

void ExpandBmpRle8(rtl::TMemoryStream& headerBlock, rtl::TStream& source) {
  const TBmpHeaderFields header = ReadBmpHeaderFields(headerBlock);
  const TBmpImageLayout layout = BmpImageLayout(header.biWidth, header.biHeight, 8);
  // Without this, bfSize 1000 with bfOffBits 1078 would pass on a uint32_t length of 4294967218.
  if (header.bfSize < header.bfOffBits) rtl::RaiseInvalidBitmap();
  const std::int32_t fileSize = ConvertedBmpFileSize(header.bfOffBits, layout);
  const std::int64_t dataSize = std::min<std::int64_t>(header.bfSize - header.bfOffBits, BytesLeft(source));
  if (!rtl::IsPlausibleRleImageSize(layout.imageSize, dataSize)) rtl::RaiseInvalidBitmap();

  // The span points into headerBlock, so nothing after this may resize that stream.
  const std::span<std::uint8_t> pixels = GrowIntoConvertedFile(headerBlock, header.bfOffBits, fileSize, source);
  const std::vector<std::uint8_t> compressed = ReadCompressedData(source, header.bfSize - header.bfOffBits);
  WriteBmpField(headerBlock, TBmpField::biCompression, kBmpRgb);
  WriteBmpField(headerBlock, TBmpField::biSizeImage, static_cast<std::uint32_t>(layout.imageSize));
  WriteBmpField(headerBlock, TBmpField::bfSize, static_cast<std::uint32_t>(fileSize));
  WriteBmpField(headerBlock, TBmpField::biHeight, static_cast<std::uint32_t>(layout.rowCount));
  // Uses the height read at the start: the stream's own biHeight has already lost its sign.
  rtl::ExpandBmpRle(compressed, 8, layout.rowSize, header.biHeight < 0, pixels);
}

}  // namespace graphics
