#pragma once
// What compact would save on an archive, found without changing it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lod/diagnosis/archive_check.h"

namespace lod {

struct CheckWithSaving {
  std::vector<ArchiveFinding> findings;
  // The bytes compact would take off the file; nothing when compact would refuse the archive
  // as it stands (any finding).
  std::optional<std::int64_t> saving;
};

// check's findings and compact's saving, both of one state of the archive: writers are kept
// out from the first read to the last.
CheckWithSaving CheckArchiveAndSaving(const std::string& archivePath);

}  // namespace lod
