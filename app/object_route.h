#pragma once

#include <string>

#include "app/routes.h"
#include "lod/lod.h"

namespace app {

// Makes the archive work on another file from now on, if that path names an existing file
// other than the current one (whole paths, ASCII case ignored). False when nothing changed.
bool SwitchArchive(lod::TLOD& archive, const std::string& path);

// An object package: its sprite definition stored as "<name>.def" and its mask as "<name>.msk"
// and "<name>.msg", each by its own store after its own backup, in the sprite archive when the
// tool works on the bitmap archive and the sprite archive exists. Only after all three stores
// is its line added to the object list file. The package is unpacked, and refused, before the
// archive is switched or anything is backed up.
void StoreObjectPackage(RouteContext& context);

}  // namespace app
