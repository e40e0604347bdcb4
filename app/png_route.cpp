#include "app/png_route.h"

#include "app/picture_route.h"
#include "lod/png/picture_png.h"
#include "rtl/ascii.h"
#include "support/file_io.h"
#include "support/path.h"

namespace app {

bool IsPngFileName(const std::string& inputPath) { return rtl::SameTextAscii(support::PathExt(inputPath), ".png"); }

void StorePngPicture(RouteContext& context) {
  // An archive that cannot take the picture is reported before the picture is decoded.
  context.archive.OpenHeaderOnly();
  const lod::TPictureRecord record = lod::RecordOfPngFile(support::ReadFileBuffer(context.inputPath).Bytes());
  const std::string entryName = PictureEntryName(context.inputPath);
  const lod::ArchiveHold hold(context.archive, lod::HoldKind::Writing);
  BackUpBeforeStore(context, entryName);
  context.archive.StoreTyped(record.Data, entryName, record.EntryType);
}

}  // namespace app
