#pragma once
// The backups of the entries that stores replace and removals drop, one file an entry in a
// folder beside the archive: a picture entry as a BMP file, any other as its bytes.

#include <string>

#include "support/file_io.h"

namespace lod {

// The folder that holds the archive's backups: its path followed by " Backup\".
std::string BackupFolder(const std::string& archiveFileName);

// The file that holds the entry's backup ("view.pcx" in "view.bmp"). Raises when the name is
// not a plain file name.
std::string BackupPath(const std::string& archiveFileName, const std::string& name);

// Writes the entry's data as its backup. With overwrite false a backup made before stays. A
// ".pcx" entry that is no picture record, such as a PCX file another tool stored as it is, is
// kept as its bytes under its own name.
void WriteBackup(const std::string& archiveFileName, const std::string& name, const support::TByteDynArray& data,
                 bool overwrite);

}  // namespace lod
