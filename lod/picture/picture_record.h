#pragma once
// The archive's own picture format: a 12-byte header (data size, width, height), the pixel
// rows from the top without padding, and for 8-bit pictures 256 palette triples (red, green,
// blue) after them. 24-bit pixels are blue, green, red.

#include <cstdint>
#include <memory>
#include <span>

#include "support/file_io.h"

namespace rtl {
class TBitmap;
}

namespace lod {

inline constexpr std::int32_t kPictureHeaderSize = 12;
inline constexpr std::int32_t kPicturePaletteSize = 768;
inline constexpr std::int32_t kEntryTypePicture8 = 16;
inline constexpr std::int32_t kEntryTypePicture24 = 17;

struct TPictureRecord {
  support::TByteDynArray Data;
  std::int32_t EntryType = 0;
};

// A record's size and bytes per pixel (1 with a palette, or 3).
struct TPictureLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytesPerPixel = 0;

  std::int64_t PixelBytes() const { return std::int64_t{width} * height * bytesPerPixel; }
};

// The layout of a record from outside, checked against its bytes as RecordToBitmap checks it.
TPictureLayout PictureLayoutOf(const support::TByteDynArray& record);
// A record of that layout, its header written and its pixels and palette zero, typed 16 or 17.
// ERangeError when its pixels would pass 2 GiB.
TPictureRecord NewPictureRecord(const TPictureLayout& layout);
// The pixel rows and, for 1 byte per pixel, the 256 palette triples of a record of that layout.
std::span<std::uint8_t> PixelsOf(support::TByteDynArray& record, const TPictureLayout& layout);
std::span<const std::uint8_t> PixelsOf(const support::TByteDynArray& record, const TPictureLayout& layout);
std::span<std::uint8_t> PaletteOf(support::TByteDynArray& record, const TPictureLayout& layout);
std::span<const std::uint8_t> PaletteOf(const support::TByteDynArray& record, const TPictureLayout& layout);

// An 8-bit bitmap keeps its palette; a bitmap in any other format is changed to 24 bits per
// pixel first, on the bitmap itself.
TPictureRecord BitmapToRecord(rtl::TBitmap& bitmap);

// A new bitmap for the caller; nothing is left behind when the record is refused.
std::unique_ptr<rtl::TBitmap> RecordToBitmap(const support::TByteDynArray& record);
// Fills the caller's bitmap and returns it; on a failure it stays in whatever state it reached.
// Only tests call it today; it stays because a conversion that makes a bitmap also fills one
// the caller gives, as the BMP reader does.
rtl::TBitmap& RecordToBitmap(const support::TByteDynArray& record, rtl::TBitmap& target);

}  // namespace lod
