#pragma once
// The files an add command's arguments stand for: files as given, the files of folders, and on
// Windows, whose command line hands "*" and "?" over as typed, the files a pattern matches.

#include <string>
#include <vector>

namespace app {

struct InputFailure {
  std::string given;
  std::string why;
};

struct InputFiles {
  std::vector<std::string> files;
  std::vector<InputFailure> failures;
};

// A folder gives its files sorted by name, and with `recursive` those of its folders after
// them; a pattern gives its matches sorted, and matching nothing is a failure. The archive and
// its journal are never inputs: storing them into the archive would change what is stored.
InputFiles ExpandInputs(const std::vector<std::string>& given, bool recursive, const std::string& archivePath);

}  // namespace app
