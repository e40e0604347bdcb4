#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lod/archive/lod.h"

namespace app {

// "--damaged": a damaged entry is written as far as it can be read, and still reported.
struct ExtractionChoices {
  bool damaged = false;
};

struct ExtractionCount {
  int written = 0;
  int failed = 0;
};

// Writes the named entries, or all of them when no name is given, as files into the folder
// (the current folder when empty). A picture entry becomes a BMP file named like its backup;
// anything else keeps its bytes and its name. No existing file is ever overwritten. An entry
// that check would report as damaged is a failure and leaves no file, unless the choices ask
// for what can be read of it. Each failure is handed to the reporter with the entry's name,
// and the others go on.
ExtractionCount ExtractEntries(lod::TLOD& archive, const std::string& folder, const std::vector<std::string>& names,
                               ExtractionChoices choices,
                               const std::function<void(const std::string& name, const std::string& why)>& report);

}  // namespace app
