#include "app/object_route.h"

#include <algorithm>

#include "lod/object/object_package.h"
#include "os/os.h"
#include "rtl/ascii.h"
#include "rtl/exception.h"
#include "support/file_io.h"
#include "support/path.h"

namespace app {

namespace {

constexpr const char* kBitmapArchiveName = "h3bitmap.lod";
constexpr const char* kSpriteArchiveName = "h3sprite.lod";
constexpr const char* kObjectListPath = "Tarnvale\\Objects\\Baleworth.txt";
constexpr const char* kObjectListHeader = "Object String\tPos\tRandom\r\n1\r\n";

// The name comes from the package, and each entry's backup is a file of the entry's name in
// the backup folder. A zero byte would end the stored entry name early, so the store would
// replace an entry of another name; control bytes are refused by Windows in the backup's file
// name; a folder delimiter would file the backup somewhere other than under the entry's name.
void RefuseNameThatIsNoFileName(const std::string& name) {
  const bool unsafe = name.find_first_of(std::string("\\/") + os::kPathDelimiters) != std::string::npos ||
                      std::any_of(name.begin(), name.end(), [](char c) {
                        const auto byte = static_cast<unsigned char>(c);
                        return byte < 0x20 || byte == 0x7F;
                      });
  if (unsafe) rtl::Raise<rtl::Exception>("The object package's name is not a plain file name; nothing was stored.");
}

void SwitchToSpriteArchive(lod::TLOD& archive, const std::string& toolFolder) {
  if (rtl::SameTextAscii(support::PathFileName(archive.FileName), kBitmapArchiveName)) {
    SwitchArchive(archive, toolFolder + kSpriteArchiveName);
  }
}

}  // namespace

bool SwitchArchive(lod::TLOD& archive, const std::string& path) {
  if (rtl::SameTextAscii(path, archive.FileName) || !support::IsExistingFile(path)) return false;
  archive.FileName = path;
  archive.OpenHeaderOnly();
  return true;
}

void StoreObjectPackage(RouteContext& context) {
  // An archive that cannot take the package is reported before the package is read.
  context.archive.OpenHeaderOnly();
  support::TByteDynArray package = support::ReadFileBytes(context.inputPath);
  const lod::TObjectPackage object = lod::UnpackObjectPackage(package);
  RefuseNameThatIsNoFileName(object.Name);
  SwitchToSpriteArchive(context.archive, context.toolFolder);
  const std::vector<lod::StoreRequest> entries = {lod::TypedByName(object.Def, object.Name + ".def"),
                                                  lod::TypedByName(object.Mask, object.Name + ".msk"),
                                                  lod::TypedByName(object.Mask, object.Name + ".msg")};
  const lod::ArchiveHold hold(context.archive, lod::HoldKind::Writing);
  for (const lod::StoreRequest& entry : entries) BackUpBeforeStore(context, entry.name);
  // The list file is created with its header, or appended to as it is. It lies in the tool's
  // folder, which is the archive's, the sprite archive's included.
  context.archive.StoreAll(entries, lod::FileAppend{kObjectListPath, object.Text, kObjectListHeader + object.Text});
}

}  // namespace app
