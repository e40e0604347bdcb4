/*
 * Attempts the deletion first and judges the failure afterwards, so no earlier existence check can
 * go stale.
 */
#include "support/file_removal.h"

#include "os/os.h"
#include "support/os_error.h"

namespace support {

void RemoveFile(const std::string& path) {
  if (os::RemoveFile(path)) return;
  const std::uint32_t error = os::LastError();
  if (error != os::kErrorFileNotFound && error != os::kErrorPathNotFound) RaiseOSError();
}

}  // namespace support
