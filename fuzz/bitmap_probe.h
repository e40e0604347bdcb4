#pragma once
// Looks at a bitmap that a parser made the way its users will: every row, every byte of it,
// so that the sanitizers see a row that is shorter than the bitmap claims.

#include <cstdint>

#include "fuzz_check.h"
#include "rtl/bitmap.h"

namespace fuzz {

// A sum of every byte of every row; the caller keeps it so that the reads are not optimised
// away.
inline std::uint32_t TouchEveryRow(const rtl::TBitmap& bitmap) {
  FUZZ_CHECK(bitmap.Width() >= 0 && bitmap.Height() >= 0);
  if (bitmap.Empty()) return 0;
  const std::int64_t stride = bitmap.RowStride();
  std::uint32_t sum = 0;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (std::int64_t x = 0; x < stride; ++x) sum += row[x];
  }
  return sum;
}

// Whether the two bitmaps show the same pixels: same size and layout, and the same bits in
// the part of each row that holds pixels (the filling up to 4 bytes is no pixel).
inline bool SamePixels(const rtl::TBitmap& a, const rtl::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
  const std::int64_t bits = static_cast<std::int64_t>(a.Width()) * rtl::BitsPerPixel(a.PixelFormat());
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    const std::uint8_t* rowA = a.ScanLine(y);
    const std::uint8_t* rowB = b.ScanLine(y);
    for (std::int64_t bit = 0; bit < bits; bit += 8) {
      const std::int64_t used = bits - bit < 8 ? bits - bit : 8;
      const auto mask = static_cast<std::uint8_t>(0xFF << (8 - used));
      if ((rowA[bit / 8] & mask) != (rowB[bit / 8] & mask)) return false;
    }
  }
  return true;
}

}  // namespace fuzz
