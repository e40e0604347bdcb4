/*
 * Holds the folder of the running executable; the path is empty until InitAppPath has run.
 */
#include "support/app_path.h"

#include "os/os.h"
#include "support/path.h"

namespace support {

namespace {
std::string appPath;
}

const std::string& AppPath() { return appPath; }

void InitAppPath() { appPath = PathFolder(os::ExecutablePath()); }

}  // namespace support
