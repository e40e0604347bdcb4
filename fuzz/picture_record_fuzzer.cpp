// Picture records as an archive holds them: a record that converts into a bitmap converts
// back into the same bytes (those its header covers; a record may carry more after them).

#include <algorithm>
#include <memory>

#include "bitmap_probe.h"
#include "lod/picture/picture_record.h"
#include "rtl/exception.h"

namespace {

std::uint32_t sink = 0;

void CheckConvertsBack(const support::TByteDynArray& record, rtl::TBitmap& bitmap) {
  sink += fuzz::TouchEveryRow(bitmap);
  const lod::TPictureRecord back = lod::BitmapToRecord(bitmap);
  FUZZ_CHECK(back.Data.size() <= record.size());
  FUZZ_CHECK(std::equal(back.Data.begin(), back.Data.end(), record.begin()));
  FUZZ_CHECK(back.EntryType ==
             (bitmap.PixelFormat() == rtl::pf8bit ? lod::kEntryTypePicture8 : lod::kEntryTypePicture24));
}

void IntoNewBitmap(const support::TByteDynArray& record) {
  std::unique_ptr<rtl::TBitmap> bitmap;
  try {
    bitmap = lod::RecordToBitmap(record);
  } catch (const rtl::Exception&) {
    return;
  }
  CheckConvertsBack(record, *bitmap);
}

// Into a bitmap that already holds a picture of the other kind, as a caller's target would.
void IntoTarget(const support::TByteDynArray& record) {
  rtl::TBitmap target;
  target.SetPixelFormat(rtl::pf4bit);
  target.SetSize(5, 3);
  try {
    lod::RecordToBitmap(record, target);
  } catch (const rtl::Exception&) {
    sink += fuzz::TouchEveryRow(target);
    return;
  }
  CheckConvertsBack(record, target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::InputBytes(data, size);
  const support::TByteDynArray record(input.begin(), input.end());
  IntoNewBitmap(record);
  IntoTarget(record);
  return 0;
}
