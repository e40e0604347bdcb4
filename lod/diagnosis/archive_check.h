#pragma once
// A read-only look at a whole archive: every fault in its header, table and stored data,
// gathered rather than raised, so that one damaged record never hides the others.

#include <optional>
#include <string>
#include <vector>

#include "lod/diagnosis/archive_problem.h"

namespace lod {

struct ArchiveFinding {
  ArchiveProblem kind;
  std::optional<std::string> entry;  // the stored name; none for the archive as a whole
  std::string text;
};

// Opens the archive for reading only, letting others read and write it, and never writes:
// a journal is reported, not recovered. Only a file that cannot be opened or read raises.
std::vector<ArchiveFinding> CheckArchive(const std::string& archivePath);

}  // namespace lod
