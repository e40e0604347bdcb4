#include "graphics/pcx_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "graphics/pcx_error.h"
#include "graphics/pcx_header.h"
#include "graphics/pcx_palette.h"
#include "graphics/pcx_run_length.h"
#include "rtl/bitmap.h"
#include "rtl/checked_size.h"

namespace graphics {
namespace {

constexpr std::int32_t kPaletteBlockBytes = 769;
constexpr std::uint8_t kPaletteBlockMarker = 12;

enum class PcxKind { Monochrome, SixteenColours, PaletteColours, TrueColour };

[[noreturn]] void Fail(const char* message) { rtl::Raise<EPcxError>(message); }

PcxKind KindOf(const PcxHeader& header) {
  if (header.bitsPerPixel == 1 && header.planes == 1) return PcxKind::Monochrome;
  if (header.bitsPerPixel == 1 && header.planes == 4) return PcxKind::SixteenColours;
  if (header.bitsPerPixel == 8 && header.planes == 1) return PcxKind::PaletteColours;
  if (header.bitsPerPixel == 8 && header.planes == 3) return PcxKind::TrueColour;
  Fail(kPcxUnknownFormatText);
}

void SetFormat(rtl::TBitmap& bitmap, PcxKind kind) {
  switch (kind) {
    case PcxKind::Monochrome:
      bitmap.SetPixelFormat(rtl::pf1bit);
      bitmap.SetMonochrome(true);
      bitmap.SetIgnorePalette(true);
      break;
    case PcxKind::SixteenColours: bitmap.SetPixelFormat(rtl::pf4bit); break;
    case PcxKind::PaletteColours: bitmap.SetPixelFormat(rtl::pf8bit); break;
    case PcxKind::TrueColour:
      bitmap.SetPixelFormat(rtl::pf24bit);
      bitmap.SetIgnorePalette(true);
      break;
  }
}

// Bytes of each plane that pixels of a row of that width occupy.
std::int32_t PlaneBytesNeeded(const PcxHeader& header, std::int32_t width) {
  return header.bitsPerPixel == 1 ? (width + 7) / 8 : width;
}

PcxHeader ReadHeader(rtl::TStream& stream) {
  std::array<std::uint8_t, kPcxHeaderBytes> bytes{};
  if (stream.Read(bytes.data(), kPcxHeaderBytes) < kPcxHeaderBytes) Fail(kPcxInvalidFileText);
  const PcxHeader header = ParsePcxHeader(bytes);
  if (header.manufacturer != kPcxManufacturer || header.bytesPerLine % 2 != 0) Fail(kPcxInvalidFileText);
  return header;
}

// The pixel data, raw or run-length encoded, read from the stream only as far as the rows
// need it: what follows the last row is never read, so a file's length costs nothing.
class PixelData {
 public:
  PixelData(rtl::TStream& stream, const PcxHeader& header, std::int64_t length) : stream_(stream), length_(length) {
    if (header.encoding != 0) decoder_.emplace(stream, length);
  }

  // How many of the next `count` bytes are there, passed over.
  std::int64_t Skip(std::int64_t count) {
    if (decoder_) return decoder_->Skip(count);
    const std::int64_t there = std::min(count, length_);
    length_ -= there;
    return there;
  }

  // The next bytes, all of them or "PCX: Unknown format".
  void Read(std::span<std::uint8_t> out) {
    if (decoder_) {
      if (decoder_->Decode(out) != out.size()) Fail(kPcxUnknownFormatText);
      return;
    }
    if (static_cast<std::int64_t>(out.size()) > length_) Fail(kPcxUnknownFormatText);
    stream_.ReadBuffer(out.data(), static_cast<std::int32_t>(out.size()));
    length_ -= static_cast<std::int64_t>(out.size());
  }

 private:
  rtl::TStream& stream_;
  std::int64_t length_;
  std::optional<PcxRunLengthDecoder> decoder_;
};

void ReadPaletteBlock(rtl::TStream& stream, rtl::TBitmap& bitmap) {
  std::array<std::uint8_t, kPaletteBlockBytes> block{};
  stream.Seek(-kPaletteBlockBytes, rtl::SeekOrigin::End);
  stream.ReadBuffer(block.data(), kPaletteBlockBytes);
  if (block[0] != kPaletteBlockMarker) Fail(kPcxNoPaletteText);
  MakePcxPalette(bitmap, std::span(block).subspan(1));
}

void FillPlaneBits(std::span<const std::uint8_t> line, std::int32_t bytesPerLine, std::uint8_t* row,
                   std::int64_t stride, std::int32_t width) {
  std::memset(row, 0, static_cast<std::size_t>(stride));
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
    std::uint8_t colour = 0;
    for (std::int32_t plane = 0; plane < 4; ++plane) {
      if (line[plane * bytesPerLine + x / 8] & mask) colour |= static_cast<std::uint8_t>(1 << plane);
    }
    row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? colour << 4 : colour);
  }
}

void FillTrueColour(std::span<const std::uint8_t> line, std::int32_t bytesPerLine, std::uint8_t* row,
                    std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x) {
    row[x * 3] = line[2 * bytesPerLine + x];
    row[x * 3 + 1] = line[bytesPerLine + x];
    row[x * 3 + 2] = line[x];
  }
}

void FillRow(PcxKind kind, const PcxHeader& header, std::span<const std::uint8_t> line, rtl::TBitmap& bitmap,
             std::int32_t y) {
  std::uint8_t* row = bitmap.ScanLine(y);
  switch (kind) {
    case PcxKind::Monochrome:
    case PcxKind::PaletteColours: {
      const auto count = std::min<std::int64_t>(header.bytesPerLine, bitmap.RowStride());
      std::memcpy(row, line.data(), static_cast<std::size_t>(count));
      break;
    }
    case PcxKind::SixteenColours:
      FillPlaneBits(line, header.bytesPerLine, row, bitmap.RowStride(), bitmap.Width());
      break;
    case PcxKind::TrueColour: FillTrueColour(line, header.bytesPerLine, row, bitmap.Width()); break;
  }
}

}  // namespace

void ReadPcx(rtl::TStream& stream, rtl::TBitmap& bitmap) {
  bitmap.SetSize(0, 0);
  bitmap.SetPalette(0);
  bitmap.SetIgnorePalette(false);
  bitmap.SetMonochrome(false);

  const PcxHeader header = ReadHeader(stream);
  const PcxKind kind = KindOf(header);
  SetFormat(bitmap, kind);
  const std::int32_t width = header.Width();
  const std::int32_t height = header.Height();
  if (width < 0 || height < 0) Fail(kPcxInvalidFileText);
  if (width == 0 || height == 0) {
    // An empty window keeps its other side: a picture 0 pixels wide may still be 3 rows high.
    bitmap.SetSize(width, height);
    return;
  }
  // The reader sizes its scan line from the header, so no width the format can state is cut.
  if (header.bytesPerLine < PlaneBytesNeeded(header, width)) Fail(kPcxInvalidFileText);
  const std::int32_t lineBytes = header.bytesPerLine * header.planes;

  // The pixel data runs from here to the end, or to the palette block of a 256-colour file.
  const std::int64_t dataStart = stream.Position();
  const std::int64_t dataLength =
      stream.Size() - dataStart - (kind == PcxKind::PaletteColours ? kPaletteBlockBytes : 0);
  if (dataLength < 0) rtl::RaiseReadError();

  if (kind == PcxKind::SixteenColours) MakePcxPalette(bitmap, header.palette);
  if (kind == PcxKind::PaletteColours) ReadPaletteBlock(stream, bitmap);

  // Every row must be there before the image is made, so a short file costs no large bitmap;
  // the rows are then decoded a second time, straight into the image.
  const auto needed = rtl::CheckedMul<std::int64_t>(lineBytes, height);
  stream.SeekExactly(dataStart);
  if (!needed || PixelData(stream, header, dataLength).Skip(*needed) < *needed) Fail(kPcxUnknownFormatText);

  bitmap.SetSize(width, height);
  stream.SeekExactly(dataStart);
  PixelData pixels(stream, header, dataLength);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
  for (std::int32_t y = 0; y < height; ++y) {
    pixels.Read(line);
    FillRow(kind, header, line, bitmap, y);
  }
  bitmap.SetPaletteModified(true);
}

}  // namespace graphics
