#include "graphics/pcx_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "graphics/pcx_error.h"
#include "graphics/pcx_header.h"
#include "graphics/pcx_palette.h"
#include "graphics/pcx_run_length.h"
#include "rtl/bitmap.h"
#include "rtl/memory_stream.h"
#include "support/byte_reader.h"
#include "support/checked_math.h"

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

// The bytes from the stream's position up to its end, less `keepBack` bytes at the end.
void TakePixelData(rtl::TStream& stream, std::int64_t keepBack, rtl::TMemoryStream& data) {
  const std::int64_t count = stream.Size() - stream.Position() - keepBack;
  if (count < 0) rtl::RaiseReadError();
  if (count > INT32_MAX) rtl::RaiseOutOfMemory();
  data.SetSize(count);
  stream.ReadBuffer(data.Memory(), static_cast<std::int32_t>(count));
}

void ReadPaletteBlock(rtl::TStream& stream, rtl::TBitmap& bitmap) {
  std::array<std::uint8_t, kPaletteBlockBytes> block{};
  stream.Seek(-kPaletteBlockBytes, rtl::SeekOrigin::End);
  stream.ReadBuffer(block.data(), kPaletteBlockBytes);
  if (block[0] != kPaletteBlockMarker) Fail(kPcxNoPaletteText);
  MakePcxPalette(bitmap, 256, block.data() + 1);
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

bool ReadPcx(rtl::TStream& stream, rtl::TBitmap& bitmap) {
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
  if (width == 0 || height == 0) return false;
  // The reader sizes its scan line from the header, so no width the format can state is cut.
  if (header.bytesPerLine < PlaneBytesNeeded(header, width)) Fail(kPcxInvalidFileText);
  const std::int32_t lineBytes = header.bytesPerLine * header.planes;

  rtl::TMemoryStream pixels;
  TakePixelData(stream, kind == PcxKind::PaletteColours ? kPaletteBlockBytes : 0, pixels);
  if (header.encoding != 0) PcxDecodeInPlace(pixels);

  if (kind == PcxKind::SixteenColours) MakePcxPalette(bitmap, kPcxHeaderPaletteColours, header.palette.data());
  if (kind == PcxKind::PaletteColours) ReadPaletteBlock(stream, bitmap);

  // Every row must be there before the image is made, so a short file costs no large bitmap.
  const auto needed = support::CheckedMul<std::int64_t>(lineBytes, height);
  if (!needed || *needed > pixels.Size()) Fail(kPcxUnknownFormatText);

  bitmap.SetSize(width, height);
  support::ByteReader reader({pixels.Memory(), static_cast<std::size_t>(pixels.Size())});
  for (std::int32_t y = 0; y < height; ++y) FillRow(kind, header, reader.Bytes(lineBytes), bitmap, y);
  bitmap.SetPaletteModified(true);
  return true;
}

}  // namespace graphics
