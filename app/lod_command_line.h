#pragma once
// baleworth-lod's command line, read as POSIX and GNU tools read theirs: options may stand
// anywhere, "--" ends them, and anything unknown is refused before any file is touched.

#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lod/archive/archive_hold.h"

namespace app {

enum class LodCommand { List, Extract, Add, Remove, Check, Compact };

struct LodOptions {
  BackupChoices backup;
  bool damaged = false;    // extract
  bool overwrite = false;  // extract
  bool png = false;        // extract: pictures as PNG files
  bool raw = false;        // add: every file as its bytes
  bool json = false;       // list
  bool recursive = false;  // add
  bool verbose = false;    // add
  std::string folder;      // extract --into
  lod::InUseWait wait;
};

// What the command line asks for: help, the version, a command to run, or nothing sound, with
// the one line that says why.
struct LodCommandLine {
  enum class Kind { Help, Version, Run, Wrong };
  Kind kind = Kind::Wrong;
  std::optional<LodCommand> command;  // for Help: the command whose usage is asked for
  std::string archive;
  std::vector<std::string> operands;  // after the archive: files, names or patterns
  LodOptions options;
  std::string wrong;  // for Wrong: the one line that says why, naming the program
};

LodCommandLine ParseLodCommandLine(const std::vector<std::string>& arguments);

std::string LodCommandName(LodCommand command);
// The whole usage, or one command's.
std::string LodUsage();
std::string LodCommandUsage(LodCommand command);

}  // namespace app
