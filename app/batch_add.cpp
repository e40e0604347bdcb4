#include "app/batch_add.h"

#include <exception>

#include "app/failure_report.h"
#include "app/routes.h"
#include "app/settings.h"
#include "lod/archive/lod.h"
#include "support/path.h"

namespace app {

namespace {

// As a drop does, each file starts from the archive as it is on disk now: an object package
// may have moved the previous file's store to the sprite archive.
std::vector<std::string> AddFile(const std::string& archivePath, const std::string& file,
                                 const TRunSettings& settings, const lod::InUseWait& wait) {
  lod::TLOD archive;
  archive.WaitWhileInUse = wait;
  OpenOrCreateArchive(archive, archivePath);
  RouteContext context{settings, archive, file, support::PathFolder(os::FullPathName(archivePath)), {}};
  RunRoute(ChooseRoute(file), context);
  return context.unmadeBackups;
}

}  // namespace

AddCount AddFiles(const std::string& archivePath, const std::vector<std::string>& files, BackupChoices choices,
                  const lod::InUseWait& wait, const AddReporters& report) {
  AddCount count;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (report.progress) report.progress(i, files.size(), files[i]);
    TRunSettings settings;
    settings.Silent = true;
    settings.NoBackup = choices.noBackup;
    settings.OverwriteBackup = choices.overwriteBackup;
    settings.InputPath = files[i];
    try {
      const std::vector<std::string> unmadeBackups = AddFile(archivePath, files[i], settings, wait);
      ++count.stored;
      if (report.notice) {
        for (const std::string& text : unmadeBackups) report.notice(files[i], text);
      }
    } catch (...) {
      report.failure(files[i], DescribeFailure(std::current_exception()));
      ++count.failed;
    }
  }
  return count;
}

}  // namespace app
