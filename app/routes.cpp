/*
 * Picks the way one input file enters the archive, runs it, and provides the backup step that the
 * routes share. RunRoute hands the same RouteContext to the chosen route, and BackUpBeforeStore
 * adds to its lists, which the caller can read after the store.
 */
#include "app/routes.h"

#include "app/failure_report.h"
#include "app/object_route.h"
#include "app/picture_route.h"
#include "rtl/ascii.h"
#include "support/file_io.h"
#include "support/path.h"

namespace app {

Route ChooseRoute(const std::string& inputPath) {
  const std::string extension = support::PathExt(inputPath);
  if (rtl::SameTextAscii(extension, ".bmp") || rtl::SameTextAscii(extension, ".pcx")) return Route::Picture;
  if (rtl::SameTextAscii(extension, ".obj")) return Route::Object;
  return Route::Raw;
}

void RunRoute(Route route, RouteContext& context) {
  switch (route) {
    case Route::Picture: StorePicture(context); break;
    case Route::Object: StoreObjectPackage(context); break;
    case Route::Raw: StoreRawFile(context); break;
  }
}

void OpenOrCreateArchive(lod::TLOD& archive, const std::string& path) {
  archive.FileName = path;
  if (!support::IsExistingFile(path)) archive.CreateEmpty();
}

void BackUpBeforeStore(RouteContext& context, const std::string& entryName) {
  // The lookup must come before the store, after which a new entry would be found as well. It also
  // comes before the NoBackup return, so that replacements are noted when no backups are wanted.
  if (context.archive.Find(entryName) >= 0) context.replacedEntries.push_back(entryName);
  if (context.settings.NoBackup) return;
  try {
    context.archive.BackupEntryOrFail(entryName, context.settings.OverwriteBackup);
  } catch (...) {
    // Modding goes on without the backup, but the user must not believe one was made.
    context.unmadeBackups.push_back(UnmadeBackupText(entryName, FailureMessage(std::current_exception())));
  }
}

std::string UnmadeBackupText(const std::string& entryName, const std::string& why) {
  return "\"" + entryName + "\" was stored, but its old content could not be backed up: " + why;
}

void StoreRawFile(RouteContext& context) {
  const std::string entryName = support::PathFileName(context.inputPath);
  // The hold is what opens the archive on this route, so it must precede the lookup in
  // BackUpBeforeStore.
  const lod::ArchiveHold hold(context.archive, lod::HoldKind::Writing);
  BackUpBeforeStore(context, entryName);
  const rtl::TPageBuffer data = support::ReadFileBuffer(context.inputPath);
  context.archive.Store(data.Bytes(), entryName);
}

}  // namespace app
