#include "app/picture_route.h"

#include "graphics/bmp_file_reader.h"
#include "rtl/bitmap.h"
#include "support/path.h"

namespace app {

void StoreBmpPicture(RouteContext& context) {
  rtl::TBitmap bitmap;
  graphics::LoadBmpFile(context.inputPath, bitmap);
  const std::string entryName = support::ReplacePathExt(support::PathFileName(context.inputPath), ".pcx");
  BackUpBeforeStore(context, entryName);
  context.archive.StoreBitmap(bitmap, entryName);
}

}  // namespace app
