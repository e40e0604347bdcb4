#pragma once

#include <string>
#include <vector>

#include "app/settings.h"
#include "lod/archive/lod.h"

namespace app {

enum class Route { Raw, Picture, Object };

// By the input's extension, ASCII case ignored: ".bmp" and ".pcx" are pictures, ".obj" an
// object package, anything else is stored as it is.
Route ChooseRoute(const std::string& inputPath);

struct RouteContext {
  const TRunSettings& settings;
  lod::TLOD& archive;
  std::string inputPath;
  // Where the sprite archive and the object list file are looked for: the tool's own folder
  // for a drop, the archive's folder for the companion tool. Ends with a delimiter.
  std::string toolFolder;
  // Entries whose old content could not be backed up before the store went ahead, each with
  // the reason, for the run to report once the store is done.
  std::vector<std::string> unmadeBackups;
  // Entries the store replaced rather than added, for a report of what each file did.
  std::vector<std::string> replacedEntries = {};
};

void RunRoute(Route route, RouteContext& context);

// Names the archive the run works on and creates it empty when there is none, as every run
// does before its route. The route opens it: a raw store by its hold at once, the picture and
// object routes first by its header (OpenHeaderOnly), before they decode their input.
void OpenOrCreateArchive(lod::TLOD& archive, const std::string& path);

// Saves the entry about to be replaced into the backup folder, unless the user said not to.
// A backup that cannot be made does not stop the store; it is noted in the context.
void BackUpBeforeStore(RouteContext& context, const std::string& entryName);

// What the user is told after a store about an entry whose old content was not backed up.
std::string UnmadeBackupText(const std::string& entryName, const std::string& why);

// Any file, unchanged, under its own file name.
void StoreRawFile(RouteContext& context);

}  // namespace app
