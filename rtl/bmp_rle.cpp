/*
 * Decodes run-length pixel data into a pixel area treated as one flat line of pixels, so that 4-
 * and 8-bit images share the same loop. ExpandBmpRle reads two bytes at a time as a command and
 * keeps two cursors: the write position and the start of the current row. PixelArea drops writes
 * outside the area, and ByteReader bounds the input. Damaged or short data therefore ends decoding
 * quietly, leaving the pixels not yet reached as the caller filled them.
 */
#include "rtl/bmp_rle.h"

#include <algorithm>

#include "rtl/byte_reader.h"

namespace rtl {

namespace {

constexpr std::uint8_t kEscape = 0;
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// The pixel area addressed in pixels: bytes for 8 bits per pixel, nibbles (high one first)
// for 4.
class PixelArea {
 public:
  PixelArea(std::span<std::uint8_t> bytes, int bitsPerPixel)
      : bytes_(bytes), perByte_(8 / bitsPerPixel), end_(static_cast<std::int64_t>(bytes.size()) * perByte_) {}

  int PerByte() const { return perByte_; }
  std::int64_t End() const { return end_; }
  // The end itself counts as held, so a last row filled exactly can still be followed by its
  // end-of-line or end-of-bitmap command.
  bool Holds(std::int64_t position) const { return position >= 0 && position <= end_; }

  // Writes nothing at or past the end.
  void Put(std::int64_t position, std::uint8_t value) {
    if (position < 0 || position >= end_) return;
    if (perByte_ == 1) {
      bytes_[static_cast<std::size_t>(position)] = value;
      return;
    }
    std::uint8_t& byte = bytes_[static_cast<std::size_t>(position / 2)];
    // The other nibble of the byte is kept, because neighbouring pixels share it and may already
    // be written.
    byte = position % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | value << 4)
                             : static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
  }

 private:
  std::span<std::uint8_t> bytes_;
  int perByte_;
  std::int64_t end_;
};

// Pixel i of a run: 8-bit runs repeat one value, 4-bit runs alternate its two nibbles.
std::uint8_t RunPixel(std::uint8_t value, int perByte, int i) {
  if (perByte == 1) return value;
  // With value 0x5A and a count of 3, the pixels are 5, 10 and 5.
  return i % 2 == 0 ? value >> 4 : value & 0x0F;
}

std::uint8_t BlockPixel(std::span<const std::uint8_t> block, int perByte, std::size_t i) {
  if (perByte == 1) return block[i];
  return i % 2 == 0 ? block[i / 2] >> 4 : block[i / 2] & 0x0F;
}

void CopyAbsoluteBlock(ByteReader& in, int count, PixelArea& area, std::int64_t position) {
  const int perByte = area.PerByte();
  // Rounded up to whole bytes: 5 pixels of 4 bits take 3 bytes, and the odd 3 then makes one
  // padding byte follow.
  const std::size_t blockBytes = static_cast<std::size_t>((count + perByte - 1) / perByte);
  // Clamped to what is left, so a truncated block yields the pixels it has instead of raising a
  // read error.
  const std::span<const std::uint8_t> block = in.Bytes(std::min(blockBytes, in.Remaining()));
  const std::size_t pixels = std::min(static_cast<std::size_t>(count), block.size() * perByte);
  for (std::size_t i = 0; i < pixels; ++i)
    area.Put(position + static_cast<std::int64_t>(i), BlockPixel(block, perByte, i));
  if (blockBytes % 2 != 0) in.Skip(std::min<std::size_t>(1, in.Remaining()));
}

}  // namespace

void ExpandBmpRle(std::span<const std::uint8_t> data, int bitsPerPixel, std::int64_t rowSize, bool topDown,
                  std::span<std::uint8_t> area) {
  PixelArea pixels(area, bitsPerPixel);
  const std::int64_t rowPixels = rowSize * pixels.PerByte();
  // A row size of zero would otherwise divide by zero.
  const std::int64_t rows = rowSize == 0 ? 0 : static_cast<std::int64_t>(area.size()) / rowSize;
  const std::int64_t rowStep = topDown ? -rowPixels : rowPixels;
  // With 3 rows of 8 pixels, top-down decoding starts at 16 and steps through 8 and 0; the next
  // end of line gives -8, which Holds rejects.
  std::int64_t rowStart = topDown ? (rows - 1) * rowPixels : 0;
  std::int64_t position = rowStart;

  ByteReader in(data);
  while (in.Remaining() >= 2 && pixels.Holds(position)) {
    const std::uint8_t count = in.U8();
    const std::uint8_t value = in.U8();
    if (count != kEscape) {
      for (int i = 0; i < count; ++i) pixels.Put(position + i, RunPixel(value, pixels.PerByte(), i));
      // The position may pass the end here, since Put ignores the excess; the loop condition then
      // stops decoding.
      position += count;
    } else if (value == kEndOfLine) {
      rowStart += rowStep;
      position = rowStart;
    } else if (value == kEndOfBitmap) {
      return;
    } else if (value == kDelta) {
      if (in.Remaining() < 2) return;
      const std::uint8_t dx = in.U8();
      const std::uint8_t dy = in.U8();
      // Only the vertical part moves rowStart, so a later end of line still begins at column 0.
      // With a row step of 8, row start 0 and position 3, a delta of 2 and 1 gives position 13 and
      // row start 8.
      position += dx + dy * rowStep;
      rowStart += dy * rowStep;
    } else {
      CopyAbsoluteBlock(in, value, pixels, position);
      position += value;
    }
  }
}

bool IsPlausibleRleImageSize(std::int64_t imageSize, std::int64_t dataSize) {
  constexpr std::int64_t kAlwaysAllowed = 16 * 1024 * 1024;
  constexpr std::int64_t kMostExpansion = 1024;
  // A negative data size counts as zero, leaving just the fixed allowance. A 20 MiB image needs at
  // least 20 KiB of data.
  return imageSize <= std::max(kAlwaysAllowed, std::max<std::int64_t>(dataSize, 0) * kMostExpansion);
}

}  // namespace rtl
