#pragma once
// The archive's own picture format: a 12-byte header (data size, width, height), the pixel
// rows from the top without padding, and for 8-bit pictures 256 palette triples (red, green,
// blue) after them. 24-bit pixels are blue, green, red.

#include <cstdint>
#include <memory>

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
