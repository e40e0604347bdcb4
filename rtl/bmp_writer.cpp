#include "rtl/bmp_writer.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "rtl/bitmap.h"
#include "rtl/graphic_error.h"
#include "rtl/palette.h"
#include "rtl/stream.h"

namespace rtl {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionBitfields = 3;

class ByteWriter {
 public:
  void U16(std::uint32_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Byte(std::uint8_t v) { bytes_.push_back(v); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

std::uint32_t CheckedAdd(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum) || sum > 0x7FFFFFFFu) Raise<EInvalidGraphicOperation>("Bitmap too large");
  return sum;
}

// 15-bit is BMP's own default for 16 bits per pixel; 16-bit needs its masks spelled out.
std::uint32_t Compression(TPixelFormat format) { return format == pf16bit ? kCompressionBitfields : kCompressionRgb; }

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
    out.Byte(entry.blue);
    out.Byte(entry.green);
    out.Byte(entry.red);
    out.Byte(0);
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
  const std::uint32_t masksSize = Compression(format) == kCompressionBitfields ? 12 : 0;
  const std::uint32_t headersSize = kFileHeaderSize + kInfoHeaderSize + masksSize + ColourTableEntries(format) * 4;
  const std::uint32_t fileSize = CheckedAdd(headersSize, imageSize);

  ByteWriter out;
  out.Byte('B');
  out.Byte('M');
  out.U32(fileSize);
  out.U32(0);
  out.U32(headersSize);
  out.U32(kInfoHeaderSize);
  out.U32(static_cast<std::uint32_t>(bitmap.Width()));
  out.U32(static_cast<std::uint32_t>(bitmap.Height()));
  out.U16(1);
  out.U16(static_cast<std::uint32_t>(BitsPerPixel(format)));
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
  stream.WriteBuffer(out.Bytes().data(), static_cast<std::int32_t>(out.Bytes().size()));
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
