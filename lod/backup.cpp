#include "lod/entry_file_name.h"
#include "lod/lod.h"
#include "lod/picture_bmp.h"
#include "rtl/exception.h"
#include "support/ascii.h"
#include "support/path.h"

namespace lod {

namespace {

// With overwrite false the first backup of an entry stays for good, so a second run must
// never replace it, even one that looked a moment before another wrote it.
enum class BackupWrite { KeepExisting, Replace };

// The file appears whole or not at all: a backup cut short would stand for ever in place of
// the entry's only other copy.
void WriteBackupFile(const std::string& path, const TByteDynArray& bytes, BackupWrite mode) {
  if (mode == BackupWrite::Replace) {
    support::ReplaceFileBytes(path, bytes);
  } else {
    support::WriteNewFileBytes(path, bytes);
  }
}

void WritePictureAsBmp(const TByteDynArray& record, const std::string& path, BackupWrite mode) {
  const TByteDynArray bmp = BmpFileOfRecord(record);
  if (mode == BackupWrite::Replace) support::ClearReadOnly(path);
  WriteBackupFile(path, bmp, mode);
}

bool IsPictureEntryName(const std::string& name) { return support::SameTextAscii(support::PathExt(name), ".pcx"); }

}  // namespace

std::string BackupFolder(const std::string& archiveFileName) { return archiveFileName + " Backup\\"; }

void TLOD::SavePictureAsBmp(const std::string& fileName) {
  WritePictureAsBmp(LastData, fileName, BackupWrite::Replace);
}

void TLOD::BackupEntry(const std::string& name, bool overwrite) {
  try {
    BackupEntryOrFail(name, overwrite);
  } catch (...) {
    // A backup that cannot be made must not stop the store that follows.
  }
}

void TLOD::BackupEntryOrFail(const std::string& name, bool overwrite) {
  const int index = Find(name);
  if (index < 0) return;
  // The name becomes a path in the backup folder, where "../x.lod" is the archive itself.
  if (const auto why = WhyNotPlainFileName(name)) {
    rtl::Raise<ELodException>("The entry's name is not a plain file name (" + *why + "); no backup was made");
  }
  const BackupWrite mode = overwrite ? BackupWrite::Replace : BackupWrite::KeepExisting;
  if (IsPictureEntryName(name)) {
    const std::string path = BackupFolder(FileName) + support::ReplacePathExt(name, ".bmp");
    if (!overwrite && support::IsExistingFile(path)) return;
    Extract(index, "");
    WritePictureAsBmp(LastData, path, mode);
  } else {
    // No read-only attribute is cleared here: a write-protected raw backup is kept.
    const std::string path = BackupFolder(FileName) + name;
    if (!overwrite && support::IsExistingFile(path)) return;
    Extract(index, "");
    WriteBackupFile(path, LastData, mode);
  }
}

}  // namespace lod
