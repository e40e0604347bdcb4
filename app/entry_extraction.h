#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/entry_selection.h"
#include "lod/archive/lod.h"

namespace app {

// "--damaged": a damaged entry is written as far as it can be read, and still reported.
// "--overwrite": an existing file is replaced, through a private name and a rename.
// "--png": a picture entry becomes a PNG file instead of a BMP file.
struct ExtractionChoices {
  bool damaged = false;
  bool overwrite = false;
  bool png = false;
};

struct ExtractionCount {
  int written = 0;
  int failed = 0;
};

// Writes the entries the names and patterns select (SelectEntries), or all of them when none
// is given, as files into the folder (the current folder when empty). A picture entry becomes
// a BMP file named like its backup, or a PNG file of that name with ".png"; anything else keeps
// its bytes and its name. An existing
// file is overwritten only when the choices say so. An entry
// that check would report as damaged is a failure and leaves no file, unless the choices ask
// for what can be read of it. Each failure is handed to the reporter with the entry's name,
// and the others go on; a name that found a picture entry by its BMP file's name is handed to
// `note`.
ExtractionCount ExtractEntries(lod::TLOD& archive, const std::string& folder, const std::vector<std::string>& names,
                               ExtractionChoices choices, const EntryReporter& report, const EntryReporter& note);

}  // namespace app
