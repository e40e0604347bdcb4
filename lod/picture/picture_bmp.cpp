#include "lod/picture/picture_bmp.h"

#include "lod/picture/picture_record.h"
#include "rtl/bitmap.h"
#include "support/array_stream.h"

namespace lod {

support::TByteDynArray BmpFileOfRecord(const support::TByteDynArray& record) {
  const std::unique_ptr<rtl::TBitmap> bitmap = RecordToBitmap(record);
  support::TByteDynArray bmp;
  {
    // The saver writes straight into the array: no second copy of the file.
    support::TKwArrayStream stream(bmp);
    bitmap->SaveToStream(stream);
  }
  return bmp;
}

}  // namespace lod
