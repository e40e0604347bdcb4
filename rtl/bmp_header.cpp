/*
 * Reads the headers of a BMP file field by field and works out from them how its masks, colour
 * table and rows are laid out. The parsers check the signature and the header length but take the
 * other fields as they stand; PlanBmpLayout judges those. So the info header's length is checked
 * before the rest of it is fetched, and its width, height and colour count should size nothing
 * until PlanBmpLayout has accepted them.
 */
#include "rtl/bmp_header.h"

#include <limits>
#include <optional>

#include "rtl/byte_reader.h"
#include "rtl/checked_size.h"
#include "rtl/graphic_error.h"

namespace rtl {

namespace {

bool IsBmpBitCount(int bitCount) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

bool CompressionFitsBitCount(std::uint32_t compression, int bitCount) {
  switch (compression) {
    case kBmpRgb: return true;
    case kBmpRle8: return bitCount == 8;
    case kBmpRle4: return bitCount == 4;
    case kBmpBitFields: return bitCount == 16 || bitCount == 32;
    default: return false;
  }
}

// Both sizes are unsigned 16-bit here, so the height cannot be negative and such a file is always
// bottom-up. Compression keeps its default, kBmpRgb.
TBmpInfoHeader ParseCoreHeader(ByteReader& in) {
  TBmpInfoHeader header;
  header.size = kBmpCoreHeaderSize;
  header.width = in.U16();
  header.height = in.U16();
  in.Skip(2);  // planes
  header.bitCount = in.U16();
  return header;
}

}  // namespace

TBmpFileHeader ParseBmpFileHeader(std::span<const std::uint8_t> bytes) {
  // The length is tested first, so an empty or one-byte input is refused without being indexed.
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') RaiseInvalidBitmap();
  return ParseBmpFileHeaderFields(bytes);
}

TBmpFileHeader ParseBmpFileHeaderFields(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  in.Skip(2);  // "BM"
  TBmpFileHeader header;
  header.fileSize = in.U32();
  in.Skip(4);  // reserved words
  header.offBits = in.U32();
  return header;
}

void CheckBmpInfoHeaderSize(std::uint32_t size) {
  if (size != kBmpCoreHeaderSize && (size < kBmpInfoHeaderSize || size > kBmpMaxInfoHeaderSize)) RaiseInvalidBitmap();
}

TBmpInfoHeader ParseBmpInfoHeader(std::uint32_t size, std::span<const std::uint8_t> rest) {
  CheckBmpInfoHeaderSize(size);
  ByteReader in(rest);
  if (size == kBmpCoreHeaderSize) return ParseCoreHeader(in);
  TBmpInfoHeader header;
  header.size = size;
  header.width = in.I32();
  header.height = in.I32();
  in.Skip(2);  // planes
  header.bitCount = in.U16();
  header.compression = in.U32();
  header.sizeImage = in.U32();
  in.Skip(8);  // resolution
  header.clrUsed = in.U32();
  in.Skip(4);  // important colours
  // A 40-byte header leaves masksInside false, one of 52 bytes gives three masks with alpha still
  // 0, and one of 56 gives all four. Later bytes of longer headers are not read.
  if (size >= kBmpHeaderWithMasksSize) {
    header.masksInside = true;
    header.masks.red = in.U32();
    header.masks.green = in.U32();
    header.masks.blue = in.U32();
    if (size >= kBmpHeaderWithAlphaMaskSize) header.masks.alpha = in.U32();
  }
  return header;
}

TBmpLayout PlanBmpLayout(const TBmpInfoHeader& header) {
  // The smallest 32-bit height is refused because its negation, taken below, does not fit in 32
  // bits.
  if (header.width <= 0 || header.height == 0 || header.height == std::numeric_limits<std::int32_t>::min()) {
    RaiseInvalidBitmap();
  }
  if (!IsBmpBitCount(header.bitCount) || !CompressionFitsBitCount(header.compression, header.bitCount))
    RaiseInvalidBitmap();

  TBmpLayout layout;
  layout.width = header.width;
  layout.height = header.height < 0 ? -header.height : header.height;
  layout.topDown = header.height < 0;
  layout.bitCount = header.bitCount;
  layout.compression = header.compression;
  // A header too short to hold the masks is followed by them, and the colour table starts only
  // after those 12 bytes.
  if (header.compression == kBmpBitFields && !header.masksInside) layout.masksAfterHeader = kBmpMasksSize;

  if (header.size == kBmpCoreHeaderSize) {
    layout.colourEntrySize = 3;
    layout.colourEntries = header.bitCount <= 8 ? 1u << header.bitCount : 0;
  } else {
    // The count is not held against the bit depth: a 4-bit file may name 200 colours. They still
    // occupy the file, and the reader cuts the palette to 16.
    if (header.clrUsed > kMaxColourEntries) RaiseInvalidBitmap();
    // A count of 0 means a full table up to 8 bits, so 16 entries at 4 bits, and no table above. A
    // 24-bit file that names 10 colours still has 10 entries to read past.
    layout.colourEntries = header.clrUsed != 0 || header.bitCount > 8 ? header.clrUsed : 1u << header.bitCount;
  }

  // This measures rows at the file's bit count; when unpacking widens the pixels, the reader
  // checks the bitmap's larger size separately.
  const TBmpImageSize size = BmpImageSize(layout.width, layout.height, header.bitCount);
  layout.rowSize = size.rowSize;
  layout.imageSize = size.imageSize;
  return layout;
}

// Five pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives a row of 16 bytes.
TBmpImageSize BmpImageSize(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
  if (width <= 0) RaiseInvalidBitmap();
  TBmpImageSize size;
  // Cannot overflow: at most 2^31 pixels of 2^16 bits.
  size.rowSize = (static_cast<std::int64_t>(width) * bitCount + 31) / 32 * 4;
  // Widened before the negation, so even the smallest 32-bit height gives a proper row count,
  // 2^31.
  size.rows = height < 0 ? -std::int64_t{height} : std::int64_t{height};
  const std::optional<std::int64_t> imageSize = CheckedImageSize(size.rowSize, size.rows);
  if (!imageSize) RaiseInvalidBitmap();
  size.imageSize = *imageSize;
  return size;
}

}  // namespace rtl
