#include "lod/diagnosis/compaction_saving.h"

#include "lod/archive/archive_table.h"
#include "lod/archive/compaction_plan.h"
#include "rtl/file_stream.h"

namespace lod {

CheckWithSaving CheckArchiveAndSaving(const std::string& archivePath) {
  // Readers share: the check's own open joins this one, and neither lets a writer in.
  rtl::TFileStream file(archivePath, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  CheckWithSaving result;
  result.findings = CheckArchive(archivePath);
  if (!result.findings.empty()) return result;
  ArchiveTable table = ReadArchiveTable(file, archivePath);
  const std::int64_t size = file.Size();
  result.saving = size - PlanCompaction(std::move(table.entries), size, archivePath).newSize;
  return result;
}

}  // namespace lod
