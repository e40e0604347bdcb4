#include "rtl/bmp_writer.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "rtl/bitmap.h"
#include "rtl/bmp_header.h"
#include "rtl/byte_writer.h"
#include "rtl/checked_size.h"
#include "rtl/graphic_error.h"
#include "rtl/palette.h"
#include "rtl/stream.h"

namespace rtl {

namespace {

// The file's size is a signed 32-bit field to its readers.
std::uint32_t FileSize(std::uint32_t headersSize, std::uint32_t imageSize) {
  const std::optional<std::uint32_t> sum = CheckedAdd(headersSize, imageSize);
  if (!sum || std::int64_t{*sum} > kMaxImageSize) Raise<EInvalidGraphicOperation>("Bitmap too large");
  return *sum;
}

// 15-bit is BMP's own default for 16 bits per pixel; 16-bit needs its masks spelled out.
std::uint32_t Compression(TPixelFormat format) { return format == pf16bit ? kBmpBitFields : kBmpRgb; }

std::uint32_t ColourTableEntries(TPixelFormat format) {
  return IsPaletteFormat(format) ? 1u << BitsPerPixel(format) : 0;
}

// Entries the palette lacks are black; a 1-bit bitmap without a palette is black and white.
void WriteColourTable(ByteWriter& out, const TBitmap& bitmap) {
  const std::uint32_t count = ColourTableEntries(bitmap.PixelFormat());
  std::vector<os::PaletteEntry> entries = PaletteEntriesOf(bitmap.Palette());
  if (bitmap.PixelFormat() == pf1bit && entries.empty()) entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  for (std::uint32_t i = 0; i < count; ++i) {
    const os::PaletteEntry entry = i < entries.size() ? entries[i] : os::PaletteEntry{0, 0, 0, 0};
    out.U8(entry.blue);
    out.U8(entry.green);
    out.U8(entry.red);
    out.U8(0);
  }
}

std::vector<std::uint8_t> BottomUpImage(const TBitmap& bitmap, std::uint32_t imageSize) {
  std::vector<std::uint8_t> image;
  try {
    image.resize(imageSize);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  const std::size_t stride = static_cast<std::size_t>(bitmap.RowStride());
  std::uint8_t* to = image.data();
  for (std::int32_t y = bitmap.Height() - 1; y >= 0; --y, to += stride) std::memcpy(to, bitmap.ScanLine(y), stride);
  return image;
}

}  // namespace

void WriteBmp(const TBitmap& bitmap, TStream& stream) {
  const TPixelFormat format = bitmap.PixelFormat();
  const std::uint32_t imageSize = static_cast<std::uint32_t>(ImageSize(bitmap.RowStride(), bitmap.Height()));
  const std::uint32_t masksSize = Compression(format) == kBmpBitFields ? kBmpMasksSize : 0;
  const std::uint32_t headersSize =
      kBmpFileHeaderSize + kBmpInfoHeaderSize + masksSize + ColourTableEntries(format) * 4;
  const std::uint32_t fileSize = FileSize(headersSize, imageSize);

  ByteWriter out;
  out.U8('B');
  out.U8('M');
  out.U32(fileSize);
  out.U32(0);
  out.U32(headersSize);
  out.U32(kBmpInfoHeaderSize);
  out.U32(static_cast<std::uint32_t>(bitmap.Width()));
  out.U32(static_cast<std::uint32_t>(bitmap.Height()));
  out.U16(1);
  out.U16(static_cast<std::uint16_t>(BitsPerPixel(format)));
  out.U32(Compression(format));
  out.U32(imageSize);
  out.U32(0);
  out.U32(0);
  out.U32(ColourTableEntries(format));
  out.U32(0);
  if (masksSize != 0) {
    out.U32(0xF800);
    out.U32(0x07E0);
    out.U32(0x001F);
  }
  WriteColourTable(out, bitmap);
  stream.WriteBuffer(out.Written().data(), static_cast<std::int32_t>(out.Written().size()));
  if (imageSize == 0) return;
  // A bottom-up block is already a BMP's pixel array: bottom-up rows padded to 4 bytes.
  if (bitmap.RowOrder() == roBottomUp) {
    stream.WriteBuffer(bitmap.ScanLine(bitmap.Height() - 1), static_cast<std::int32_t>(imageSize));
    return;
  }
  // Top-down rows are turned around first, so the file is the same whatever the row order.
  std::vector<std::uint8_t> image = BottomUpImage(bitmap, imageSize);
  stream.WriteBuffer(image.data(), static_cast<std::int32_t>(imageSize));
}

}  // namespace rtl
