#include "lod/archive/backup.h"

#include <optional>

#include "lod/archive/entry_file_name.h"
#include "lod/archive/lod_exception.h"
#include "lod/picture/picture_bmp.h"
#include "rtl/exception.h"
#include "support/path.h"

namespace lod {

using support::TByteDynArray;

namespace {

// With overwrite false the first backup of an entry stays for good, so a second run must
// never replace it, even one that looked a moment before another wrote it. A picture's backup
// is replaced also when write-protected, a raw one is not.
enum class BackupWrite { KeepExisting, Replace, ReplaceEvenReadOnly };

// The file appears whole or not at all: a backup cut short would stand for ever in place of
// the entry's only other copy. A symbolic link in the backup's place stands for a backup made
// before: it is kept, or replaced itself, and what it leads to is never written or unprotected.
void WriteBackupFile(const std::string& path, const TByteDynArray& bytes, BackupWrite mode) {
  if (mode == BackupWrite::KeepExisting) {
    // What took the place and is a file (or leads to one) is the first backup. A folder or a
    // link that leads nowhere holds none: counting it as one would let remove drop the entry.
    if (!support::WriteNewFileBytes(path, bytes) && !support::IsExistingFile(path)) {
      rtl::Raise<ELodException>("\"" + path + "\" is in the backup's place and is not a file; no backup was made");
    }
  } else {
    const bool evenReadOnly = mode == BackupWrite::ReplaceEvenReadOnly;
    support::ReplaceFileBytes(path, bytes,
                              evenReadOnly ? support::ReadOnlyTarget::Replace : support::ReadOnlyTarget::Refuse);
  }
}

void WriteRawBackup(const std::string& path, const TByteDynArray& bytes, bool overwrite) {
  if (!overwrite && support::IsExistingFile(path)) return;
  WriteBackupFile(path, bytes, overwrite ? BackupWrite::Replace : BackupWrite::KeepExisting);
}

// Nothing for a ".pcx" entry that is no picture record, such as a PCX file another tool
// stored as it is.
std::optional<TByteDynArray> BmpFileOfPicture(const TByteDynArray& record) {
  try {
    return BmpFileOfRecord(record);
  } catch (const rtl::Exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string BackupFolder(const std::string& archiveFileName) { return archiveFileName + " Backup\\"; }

std::string BackupPath(const std::string& archiveFileName, const std::string& name) {
  // The name becomes a path in the backup folder, where "../x.lod" is the archive itself.
  if (const auto why = WhyNotPlainFileName(name)) {
    rtl::Raise<ELodException>("The entry's name is not a plain file name (" + *why + "); no backup was made");
  }
  return BackupFolder(archiveFileName) + EntryFileName(name);
}

void WriteBackup(const std::string& archiveFileName, const std::string& name, const TByteDynArray& data,
                 bool overwrite) {
  const std::string path = BackupPath(archiveFileName, name);
  if (IsPictureEntryName(name)) {
    if (const std::optional<TByteDynArray> bmp = BmpFileOfPicture(data)) {
      WriteBackupFile(path, *bmp, overwrite ? BackupWrite::ReplaceEvenReadOnly : BackupWrite::KeepExisting);
      return;
    }
    // Not a picture: kept as its bytes under its own name, as any other entry is, rather
    // than lost when it is replaced.
  }
  WriteRawBackup(BackupFolder(archiveFileName) + name, data, overwrite);
}

}  // namespace lod
