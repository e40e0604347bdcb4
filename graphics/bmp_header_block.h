#pragma once
// The header block: the first 54 bytes of a BMP file (the 14-byte file header and the 40-byte
// info header) held in a memory stream, and the few of its fields the reader looks at or
// rewrites. Every other byte passes through untouched.

#include <cstdint>

#include "rtl/bmp_header.h"
#include "rtl/memory_stream.h"

namespace graphics {

inline constexpr std::int32_t kBmpHeaderBlockSize = 54;
using rtl::kBmpBitFields;
using rtl::kBmpInfoHeaderSize;
using rtl::kBmpRgb;
using rtl::kBmpRle8;

struct TBmpHeaderFields {
  std::uint32_t bfSize = 0;
  std::uint32_t bfOffBits = 0;
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // negative: the top row is stored first
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
};

// The fields the reader uses; "Stream read error" when the block is shorter than 54 bytes.
TBmpHeaderFields ReadBmpHeaderFields(rtl::TMemoryStream& block);

// The 32-bit fields the repairs rewrite, by their offset in the file.
enum class TBmpField : std::int32_t { bfSize = 2, biHeight = 22, biCompression = 30, biSizeImage = 34 };

// Writes the field little-endian; the block's position is left after it.
void WriteBmpField(rtl::TMemoryStream& block, TBmpField field, std::uint32_t value);

}  // namespace graphics
