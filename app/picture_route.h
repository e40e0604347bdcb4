#pragma once

#include <string>

#include "app/routes.h"

namespace app {

// The entry a picture file becomes: its file name with the extension ".pcx".
std::string PictureEntryName(const std::string& inputPath);

// A BMP or PCX picture, decoded into a bitmap and stored as a picture record under its file
// name with the extension ".pcx". A format registered for the input's extension loads it
// through its own bitmap class; anything else is read as BMP. The input is decoded before the
// backup, so a picture that does not decode leaves the archive and the backups as they were.
void StorePicture(RouteContext& context);

}  // namespace app
