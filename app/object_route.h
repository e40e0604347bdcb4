#pragma once

#include <string>

#include "app/routes.h"
#include "lod/archive/lod.h"

namespace app {

// Makes the archive work on another file from now on, if that path names an existing file
// other than the current one (whole paths, ASCII case ignored). False when nothing changed.
bool SwitchArchive(lod::TLOD& archive, const std::string& path);

// An object package: its sprite definition stored as "<name>.def" and its mask as "<name>.msk"
// and "<name>.msg", each backed up first, in the sprite archive when the tool works on the
// bitmap archive and the sprite archive exists, and its line added to the object list file. The
// three stores and the line happen all or nothing, under one hold of the archive. The package
// is unpacked, and refused, before the archive is switched or anything is backed up.
void StoreObjectPackage(RouteContext& context);

}  // namespace app
