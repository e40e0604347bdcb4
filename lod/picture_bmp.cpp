/*
 * Turns a picture record into BMP bytes through a bitmap saved to memory, copied out before the
 * stream is destroyed.
 */
#include "lod/picture_bmp.h"

#include "lod/picture_record.h"
#include "rtl/bitmap.h"
#include "rtl/memory_stream.h"

namespace lod {

support::TByteDynArray BmpFileOfRecord(const support::TByteDynArray& record) {
  const std::unique_ptr<rtl::TBitmap> bitmap = RecordToBitmap(record);
  rtl::TMemoryStream bmp;
  bitmap->SaveToStream(bmp);
  return support::TByteDynArray(bmp.Memory(), bmp.Memory() + bmp.Size());
}

}  // namespace lod
