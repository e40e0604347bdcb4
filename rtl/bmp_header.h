#pragma once
// The headers of a BMP file read from their bytes, and the checks that decide whether a
// bitmap can be made of them, all before any pixel is read.

#include <cstdint>
#include <span>

#include "rtl/bmp_bit_fields.h"

namespace rtl {

inline constexpr std::uint32_t kBmpFileHeaderSize = 14;
// OS/2's header: 16-bit sizes, no compression, colour entries of 3 bytes.
inline constexpr std::uint32_t kBmpCoreHeaderSize = 12;
inline constexpr std::uint32_t kBmpInfoHeaderSize = 40;
// The file header and the info header of the most common length, as repairs see a file.
inline constexpr std::uint32_t kBmpFileAndInfoHeaderSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;
// Headers from this length on carry the red, green and blue masks, and from 56 on the alpha mask.
inline constexpr std::uint32_t kBmpHeaderWithMasksSize = 52;
inline constexpr std::uint32_t kBmpHeaderWithAlphaMaskSize = 56;
// The longest header written is 124 bytes; room is left for later versions, but a length no
// writer could mean is refused before the header is read.
inline constexpr std::uint32_t kBmpMaxInfoHeaderSize = 1024;
inline constexpr std::uint32_t kBmpMasksSize = 12;

inline constexpr std::uint32_t kBmpRgb = 0;
inline constexpr std::uint32_t kBmpRle8 = 1;
inline constexpr std::uint32_t kBmpRle4 = 2;
inline constexpr std::uint32_t kBmpBitFields = 3;

struct TBmpFileHeader {
  std::uint32_t fileSize = 0;  // filled carelessly by writers: the loader never looks at it
  std::uint32_t offBits = 0;   // where the pixel data starts, counted from the "BM"
};

// The 14 bytes of the file header. Raises EInvalidGraphic unless they start "BM".
TBmpFileHeader ParseBmpFileHeader(std::span<const std::uint8_t> bytes);
// The same fields whatever the first two bytes are, for repairs that leave that check to the
// loader.
TBmpFileHeader ParseBmpFileHeaderFields(std::span<const std::uint8_t> bytes);

struct TBmpInfoHeader {
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative when the top row comes first
  std::uint16_t bitCount = 0;
  std::uint32_t compression = kBmpRgb;
  std::uint32_t sizeImage = 0;
  std::uint32_t clrUsed = 0;
  bool masksInside = false;
  TBitFields masks;
};

// Raises EInvalidGraphic for an info header length that is not 12 or from 40 to the maximum.
void CheckBmpInfoHeaderSize(std::uint32_t size);
// Reads an info header of `size` bytes from `rest`, the bytes after its 4-byte length.
TBmpInfoHeader ParseBmpInfoHeader(std::uint32_t size, std::span<const std::uint8_t> rest);

// What the headers say about the bytes that follow them.
struct TBmpLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows, always positive
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kBmpRgb;
  std::uint32_t masksAfterHeader = 0;  // bytes of masks between the header and the colour table
  std::uint32_t colourEntries = 0;
  std::uint32_t colourEntrySize = 4;
  std::int64_t rowSize = 0;    // bytes of a row padded to 4 bytes
  std::int64_t imageSize = 0;  // rowSize * height, at most what a bitmap can hold
};

// Where the rows of uncompressed pixel data lie: each row is width x bitCount bits padded to 4
// bytes, and the image is |height| such rows.
struct TBmpImageSize {
  std::int64_t rowSize = 0;
  std::int64_t rows = 0;
  std::int64_t imageSize = 0;
};

// Raises EInvalidGraphic for a width of 0 or less and for an image past kMaxImageSize. Any
// height and bit count are taken: the repairs in front of the loader leave those checks to it.
TBmpImageSize BmpImageSize(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

// Raises EInvalidGraphic for headers no bitmap can be made of: a width or height of 0, a
// negative width, a bit count or compression outside what BMP files use, more than 256 colours
// in the table, or an image past 2 GiB.
TBmpLayout PlanBmpLayout(const TBmpInfoHeader& header);

}  // namespace rtl
