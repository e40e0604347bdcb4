#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lod/archive/archive_hold.h"

namespace app {

// Replaced: the old content was backed up; ReplacedUnbacked: it was not, as asked or since the
// backup could not be made.
enum class AddOutcome { New, Replaced, ReplacedUnbacked, Failed };

struct AddChoices {
  BackupChoices backup;
  // "--raw": every file is stored as its bytes under its own name, typed as a drop types a file
  // it stores as it is; pictures and object packages are not converted.
  bool raw = false;
};

struct AddCount {
  int added = 0;     // new entries
  int replaced = 0;  // replaced an entry
  int backedUp = 0;  // of those, the ones whose old content is in the backup folder
  int failed = 0;
};

struct AddReporters {
  std::function<void(const std::string& file, const std::string& why)> failure;
  // Something the user must know about a file that was stored, such as a backup not made.
  std::function<void(const std::string& file, const std::string& what)> notice;
  // Before each file: how many are done, of how many, and the file's path.
  std::function<void(std::size_t done, std::size_t total, const std::string& file)> progress;
  // After each file that was stored: whether it added or replaced entries.
  std::function<void(const std::string& file, AddOutcome outcome)> outcome;
};

// Stores each file as one drop of it on the tool would, in order and in this one process:
// the same route, backup and all-or-nothing store, the archive created empty when missing,
// and the sprite archive and object list file looked for beside the archive. Two routes are
// add's own: a PNG picture becomes a picture record, and with `raw` every file is stored as it is. A failure is
// handed to the reporter with the file's path and what went wrong in one line, and the next
// file goes on. Unlike a drop, each file waits as `wait` says while another program holds the
// archive.
AddCount AddFiles(const std::string& archivePath, const std::vector<std::string>& files, AddChoices choices,
                  const lod::InUseWait& wait, const AddReporters& report);

// What went wrong with a file add could not store, in plain words, with what to do where the
// cause is known: a name too long for an entry, a PCX picture of odd width.
std::string AddFailureText(const std::string& file, const std::exception_ptr& failure);

}  // namespace app
