/*
 * Writes a bitmap as a PCX file: header, encoded rows, then a palette block for 8-bit images. One
 * Layout, chosen from the pixel format, decides the header fields, the plane arrangement and
 * whether that block follows. Each row is split into planes laid end to end, then goes through a
 * temporary stream into the run-length encoder.
 */
#include "graphics/pcx_writer.h"

#include <cstring>
#include <vector>

#include "graphics/pcx_header.h"
#include "graphics/pcx_palette.h"
#include "graphics/pcx_run_length.h"
#include "rtl/bitmap.h"
#include "rtl/graphic_error.h"
#include "rtl/memory_stream.h"

namespace graphics {
namespace {

constexpr std::uint8_t kPaletteBlockMarker = 12;
// The header stores the last coordinate in 16 bits, so a side of 65536 still fits, as 65535.
constexpr std::int64_t kLargestPcxSide = 0x10000;

struct Layout {
  rtl::TPixelFormat format;
  std::uint8_t bitsPerPixel;
  std::uint8_t planes;
  std::int32_t dataBytes;  // bytes of each plane that the row fills
};

Layout LayoutOf(const rtl::TBitmap& bitmap) {
  const std::int32_t width = bitmap.Width();
  switch (bitmap.PixelFormat()) {
    case rtl::pf1bit: return {rtl::pf1bit, 1, 1, (width + 7) / 8};
    // Each plane is as long as a packed 4-bit row, although only (W + 7) div 8 bytes carry bits.
    case rtl::pf4bit: return {rtl::pf4bit, 1, 4, (width + 1) / 2};
    case rtl::pf8bit: return {rtl::pf8bit, 8, 1, width};
    // Also takes the formats that WritePcx converts to 24 bits after this call, so the layout
    // already describes the converted rows.
    default: return {rtl::pf24bit, 8, 3, width};
  }
}

bool IsPcxLayout(rtl::TPixelFormat format) {
  return format == rtl::pf1bit || format == rtl::pf4bit || format == rtl::pf8bit || format == rtl::pf24bit;
}

// ReadPcx refuses an odd bytesPerLine. A row of 5 bytes becomes 6, and the added byte stays zero.
std::int32_t EvenLength(std::int32_t length) { return length % 2 == 0 ? length : length + 1; }

PcxHeader HeaderFor(const rtl::TBitmap& bitmap, const Layout& layout, std::int32_t bytesPerLine) {
  PcxHeader header;
  header.bitsPerPixel = layout.bitsPerPixel;
  header.planes = layout.planes;
  header.xMax = static_cast<std::uint16_t>(bitmap.Width() - 1);
  header.yMax = static_cast<std::uint16_t>(bitmap.Height() - 1);
  header.bytesPerLine = static_cast<std::uint16_t>(bytesPerLine);
  if (layout.format == rtl::pf1bit) {
    // Entry 0 stays black and entry 1 becomes white, whatever palette the bitmap has.
    header.palette[3] = header.palette[4] = header.palette[5] = 255;
  } else if (layout.format != rtl::pf24bit) {
    // Takes the first 16 colours; an 8-bit image gets its full 256 in the block at the end.
    ReadPcxPalette(bitmap, header.palette);
  }
  return header;
}

// Bit p of a pixel's colour goes to plane p. With bytesPerLine 6, pixel 9 of colour 4 sets mask
// 0x40 in byte 2 * 6 + 1 = 13. Bits are only ever set, so the line must arrive zeroed.
void PlanesFromNibbles(const std::uint8_t* row, std::int32_t width, std::int32_t bytesPerLine, std::uint8_t* line) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t packed = row[x / 2];
    const std::uint8_t colour = x % 2 == 0 ? packed >> 4 : packed & 0x0F;
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
    for (std::int32_t plane = 0; plane < 4; ++plane) {
      if (colour & (1 << plane)) line[plane * bytesPerLine + x / 8] |= mask;
    }
  }
}

// Memory keeps blue, green, red for each pixel; the planes run red, green, blue, hence the
// reversed offsets.
void PlanesFromColours(const std::uint8_t* row, std::int32_t width, std::int32_t bytesPerLine, std::uint8_t* line) {
  for (std::int32_t x = 0; x < width; ++x) {
    line[x] = row[x * 3 + 2];
    line[bytesPerLine + x] = row[x * 3 + 1];
    line[2 * bytesPerLine + x] = row[x * 3];
  }
}

// Keeps a reference to the bitmap, which must outlive it. Build returns its one buffer, so a row
// is valid only until the next call.
class ScanLineBuilder {
 public:
  ScanLineBuilder(const rtl::TBitmap& bitmap, const Layout& layout, std::int32_t bytesPerLine)
      : bitmap_(bitmap),
        layout_(layout),
        bytesPerLine_(bytesPerLine),
        line_(static_cast<std::size_t>(bytesPerLine) * layout.planes) {}

  const std::vector<std::uint8_t>& Build(std::int32_t y) {
    std::memset(line_.data(), 0, line_.size());
    const std::uint8_t* row = bitmap_.ScanLine(y);
    switch (layout_.format) {
      case rtl::pf4bit: PlanesFromNibbles(row, bitmap_.Width(), bytesPerLine_, line_.data()); break;
      case rtl::pf24bit: PlanesFromColours(row, bitmap_.Width(), bytesPerLine_, line_.data()); break;
      // Copies dataBytes, not bytesPerLine, so the padding byte keeps its zero.
      default: std::memcpy(line_.data(), row, static_cast<std::size_t>(layout_.dataBytes)); break;
    }
    return line_;
  }

 private:
  const rtl::TBitmap& bitmap_;
  Layout layout_;
  std::int32_t bytesPerLine_;
  std::vector<std::uint8_t> line_;
};

// Must be written last: the reader finds the block by going back 769 bytes from the end of the
// stream.
void WritePaletteBlock(const rtl::TBitmap& bitmap, rtl::TStream& stream) {
  std::vector<std::uint8_t> block(1 + 256 * 3);
  block[0] = kPaletteBlockMarker;
  ReadPcxPalette(bitmap, std::span(block).subspan(1));
  stream.WriteBuffer(block.data(), static_cast<std::int32_t>(block.size()));
}

}  // namespace

void WritePcx(rtl::TBitmap& bitmap, rtl::TStream& stream) {
  const Layout layout = LayoutOf(bitmap);
  const std::int32_t bytesPerLine = EvenLength(layout.dataBytes);
  // Runs before the bitmap is converted or anything is written, so a refusal leaves both as they
  // were. An 8-bit row of 65535 pixels is refused too, since evening makes it 65536.
  if (bytesPerLine > 0xFFFF || bitmap.Width() > kLargestPcxSide || bitmap.Height() > kLargestPcxSide) {
    rtl::Raise<rtl::EInvalidGraphicOperation>("Bitmap is too large for a PCX file");
  }
  if (!IsPcxLayout(bitmap.PixelFormat())) bitmap.SetPixelFormat(rtl::pf24bit);
  const auto header = SerializePcxHeader(HeaderFor(bitmap, layout, bytesPerLine));
  stream.WriteBuffer(header.data(), kPcxHeaderBytes);

  ScanLineBuilder builder(bitmap, layout, bytesPerLine);
  rtl::TMemoryStream scanLine;
  const std::int32_t rows = bitmap.Empty() ? 0 : bitmap.Height();
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::vector<std::uint8_t>& line = builder.Build(y);
    scanLine.WriteBuffer(line.data(), static_cast<std::int32_t>(line.size()));
    // One call per row keeps runs from crossing rows, though a run may pass from one plane into
    // the next.
    PcxEncode(scanLine, stream);
    // PcxEncode takes the stream's whole content, so a row left in it would be written again with
    // the next.
    scanLine.SetSize(0);
    scanLine.SetPosition(0);
  }
  if (layout.format == rtl::pf8bit) WritePaletteBlock(bitmap, stream);
}

}  // namespace graphics
