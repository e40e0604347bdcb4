/*
 * Keeps a picture as one block of padded rows and changes its size, pixel layout or row order by
 * rebuilding or rearranging that block. Rows are found through RowOffset, which needs the height
 * and stride of the very block it is used on. Resizing and converting therefore fill a new block
 * while the members still describe the old one, and replace block and members at the end. A
 * failure before that point leaves the picture as it was.
 */
#include "rtl/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "rtl/bmp_reader.h"
#include "rtl/bmp_writer.h"
#include "rtl/graphic_error.h"
#include "rtl/pixel_conversion.h"

namespace rtl {

namespace {

// Copies the first `width` pixels of a row; the bits of a partly used last byte that lie past
// them are cleared, so that no old pixel shows again when the bitmap grows.
void CopyRowStart(const std::uint8_t* from, std::uint8_t* to, std::int32_t width, TPixelFormat format) {
  const std::int64_t bits = static_cast<std::int64_t>(width) * BitsPerPixel(format);
  const std::int64_t bytes = (bits + 7) / 8;
  std::memcpy(to, from, static_cast<std::size_t>(bytes));
  // Ten pixels of 1 bit take 2 bytes with 2 bits used in the second, so its mask is 0xC0: the
  // leftmost pixels sit in the high bits.
  if (bits % 8 != 0) to[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - bits % 8));
}

bool IsKnownFormat(TPixelFormat format) { return format >= pfDevice && format <= pfCustom; }

}  // namespace

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) Raise<EInvalidGraphicOperation>("Invalid bitmap size");
  if (width == width_ && height == height_) return;
  std::vector<std::uint8_t> image = AllocateImage(width, height, format_);
  // With either block empty there is nothing to carry over, and the new one is already zero.
  if (!image.empty() && !pixels_.empty()) {
    const std::int64_t newStride = rtl::RowStride(width, format_);
    const std::int32_t keptWidth = std::min(width, width_);
    for (std::int32_t y = 0; y < std::min(height, height_); ++y) {
      // Source and target differ in height and stride: bottom-up, growing from 2 rows to 3 moves
      // row 0 from one stride into the block to two. RowAddress reads width_ and height_, so they
      // may change only after this loop.
      CopyRowStart(RowAddress(y), image.data() + RowOffset(y, height, newStride), keptWidth, format_);
    }
  }
  pixels_ = std::move(image);
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (!IsKnownFormat(format)) Raise<EInvalidGraphicOperation>("Invalid pixel format");
  if (format == format_) return;
  if (!pixels_.empty()) {
    std::vector<std::uint8_t> image = AllocateImage(width_, height_, format);
    const std::vector<os::PaletteEntry> palette = PaletteEntriesOf(palette_.Get());
    const std::int64_t newStride = rtl::RowStride(width_, format);
    for (std::int32_t y = 0; y < height_; ++y) {
      ConvertRow(RowAddress(y), format_, image.data() + RowOffset(y, height_, newStride), format, width_, palette);
    }
    pixels_ = std::move(image);
  }
  // Set last, because RowAddress takes the old block's stride from format_ during the conversion.
  format_ = format;
}

std::uint8_t* TBitmap::ScanLine(std::int32_t y) {
  return const_cast<std::uint8_t*>(static_cast<const TBitmap&>(*this).ScanLine(y));
}

const std::uint8_t* TBitmap::ScanLine(std::int32_t y) const {
  // The block is tested apart from y because a bitmap 0 wide and 5 high has row numbers but no
  // bytes.
  if (pixels_.empty() || y < 0 || y >= height_) Raise<EInvalidGraphicOperation>("Scan line index out of range");
  return RowAddress(y);
}

void TBitmap::SetRowOrder(TRowOrder order) {
  if (order != roBottomUp && order != roTopDown) Raise<EInvalidGraphicOperation>("Invalid row order");
  if (order == rowOrder_) return;
  // Turning the block's rows around puts every row where the other order keeps it.
  const std::int64_t stride = RowStride();
  if (!pixels_.empty()) {
    // Stops at half the height, or each pair would be swapped back. With 5 rows, 0 and 4 change
    // places, then 1 and 3, and row 2 stays.
    for (std::int32_t y = 0; y < height_ / 2; ++y) {
      std::uint8_t* upper = RowAddress(y);
      std::swap_ranges(upper, upper + stride, RowAddress(height_ - 1 - y));
    }
  }
  rowOrder_ = order;
}

void TBitmap::SetPalette(os::PaletteHandle palette) {
  // Handing in the handle already held changes nothing, so it is not released as the old palette
  // while it stays on as the new one.
  if (palette == palette_.Get()) return;
  palette_.Reset(palette);
}

void TBitmap::LoadFromStream(TStream& stream) { ReadBmp(stream, *this); }

void TBitmap::SaveToStream(TStream& stream) { WriteBmp(*this, stream); }

std::vector<std::uint8_t> TBitmap::AllocateImage(std::int32_t width, std::int32_t height, TPixelFormat format) const {
  const std::int32_t size = ImageSize(rtl::RowStride(width, format), height);
  try {
    // The vector zero-fills its bytes, which is what makes new pixels 0.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

std::uint8_t* TBitmap::RowAddress(std::int32_t y) const {
  return const_cast<std::uint8_t*>(pixels_.data()) + RowOffset(y, height_, RowStride());
}

// Bottom-up: row y lies height - 1 - y rows from the start of the block; top-down: y rows.
std::int64_t TBitmap::RowOffset(std::int32_t y, std::int32_t height, std::int64_t stride) const {
  // With 3 rows of 8 bytes, row 0 starts at 16 bottom-up and at 0 top-down. The 64-bit stride
  // makes the product 64-bit too.
  return (rowOrder_ == roTopDown ? y : height - 1 - y) * stride;
}

}  // namespace rtl
