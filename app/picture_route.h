#pragma once

#include "app/routes.h"

namespace app {

// A BMP picture, decoded into a bitmap and stored as a picture record under its file name
// with the extension ".pcx". The input is decoded before the backup, so a picture that does
// not decode leaves the archive and the backups as they were.
void StoreBmpPicture(RouteContext& context);

}  // namespace app
