/*
 * Turns a picture file into an archive entry: the decoding runs before the archive hold is taken,
 * and the backup and the store then share one hold, so that what is backed up is what gets
 * replaced.
 */
#include "app/picture_route.h"

#include <memory>

#include "graphics/bmp_file_reader.h"
#include "rtl/bitmap.h"
#include "rtl/picture_formats.h"
#include "support/path.h"

namespace app {
namespace {

std::unique_ptr<rtl::TBitmap> DecodePicture(const std::string& inputPath) {
  const std::string extension = support::PathExt(inputPath);
  // The lookup takes the extension without its dot, "pcx" for ".pcx". An empty extension is passed
  // as it is, because substr(1) on an empty string throws.
  std::unique_ptr<rtl::TBitmap> bitmap =
      rtl::CreateBitmapForExtension(extension.empty() ? extension : extension.substr(1));
  if (bitmap) {
    rtl::LoadBitmapFromFile(*bitmap, inputPath);
  } else {
    bitmap = std::make_unique<rtl::TBitmap>();
    graphics::LoadBmpFile(inputPath, *bitmap);
  }
  return bitmap;
}

}  // namespace

std::string PictureEntryName(const std::string& inputPath) {
  return support::ReplacePathExt(support::PathFileName(inputPath), ".pcx");
}

void StorePicture(RouteContext& context) {
  // An archive that cannot take the picture is reported before the picture is decoded.
  context.archive.OpenHeaderOnly();
  const std::unique_ptr<rtl::TBitmap> bitmap = DecodePicture(context.inputPath);
  const std::string entryName = PictureEntryName(context.inputPath);
  const lod::ArchiveHold hold(context.archive, lod::HoldKind::Writing);
  BackUpBeforeStore(context, entryName);
  context.archive.StoreBitmap(*bitmap, entryName);
}

}  // namespace app
