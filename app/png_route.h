#pragma once

#include <string>

#include "app/routes.h"

namespace app {

// Whether the file is a PNG picture by its name: the extension ".png", ASCII case ignored.
bool IsPngFileName(const std::string& inputPath);

// baleworth-lod's add of a PNG picture: decoded into a picture record and stored under its file
// name with the extension ".pcx", as the picture route stores a BMP file. The file is decoded
// before the backup, so one that does not decode leaves the archive and the backups as they
// were. The drop tool has no such route: a .png dropped on it is stored as its bytes.
void StorePngPicture(RouteContext& context);

}  // namespace app
