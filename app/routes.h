#pragma once

#include <string>

#include "app/settings.h"
#include "lod/lod.h"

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
};

void RunRoute(Route route, RouteContext& context);

// Opens the archive at the path, or creates it empty when there is none, as every run does
// before its route.
void OpenOrCreateArchive(lod::TLOD& archive, const std::string& path);

// Saves the entry about to be replaced into the backup folder, unless the user said not to.
void BackUpBeforeStore(RouteContext& context, const std::string& entryName);

// Any file, unchanged, under its own file name.
void StoreRawFile(RouteContext& context);

}  // namespace app
