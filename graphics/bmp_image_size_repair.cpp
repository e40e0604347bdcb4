/*
 * Recomputes the image size from the block's own width, height and bit count, then overwrites that
 * one field; a refused size raises before the write.
 */
#include "graphics/bmp_image_size_repair.h"

#include "graphics/bmp_header_block.h"
#include "graphics/bmp_image_layout.h"

namespace graphics {

void RepairBmpImageSize(rtl::TMemoryStream& headerBlock) {
  const TBmpHeaderFields header = ReadBmpHeaderFields(headerBlock);
  const TBmpImageLayout layout = BmpImageLayout(header.biWidth, header.biHeight, header.biBitCount);
  WriteBmpField(headerBlock, TBmpField::biSizeImage, static_cast<std::uint32_t>(layout.imageSize));
}

}  // namespace graphics
