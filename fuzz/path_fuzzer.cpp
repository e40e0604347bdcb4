// The path functions against what they promise, for any bytes as the path.

#include <string>

#include "fuzz_check.h"
#include "os/os.h"
#include "support/path.h"

namespace {

const std::string kFolderDelimiters = os::kPathDelimiters;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void CheckSplit(const std::string& path) {
  const std::string folder = support::PathFolder(path);
  const std::string name = support::PathFileName(path);
  FUZZ_CHECK(folder + name == path);
  FUZZ_CHECK(support::LastDelimiter(name, kFolderDelimiters) == 0);
  // The folder is empty or ends with its delimiter, so it names no file of its own.
  FUZZ_CHECK(support::PathFileName(folder).empty());
  FUZZ_CHECK(support::PathFolder(folder) == folder);
}

void CheckExtension(const std::string& path) {
  const std::string ext = support::PathExt(path);
  FUZZ_CHECK(EndsWith(path, ext));
  FUZZ_CHECK(ext.empty() || ext[0] == '.');
  // The extension lies within the file name and holds no further dot.
  FUZZ_CHECK(EndsWith(support::PathFileName(path), ext));
  FUZZ_CHECK(ext.empty() || support::LastDelimiter(ext, "." + kFolderDelimiters) == 1);
  for (const std::string replacement : {".pcx", "", ".bmp.bak"}) {
    const std::string replaced = support::ReplacePathExt(path, replacement);
    FUZZ_CHECK(replaced == path.substr(0, path.size() - ext.size()) + replacement);
  }
  FUZZ_CHECK(support::PathExt(support::ReplacePathExt(path, ".pcx")) == ".pcx");
}

void CheckSlashes(const std::string& path) {
  FUZZ_CHECK(!support::IsSlashAt(path, 0));
  FUZZ_CHECK(!support::IsSlashAt(path, path.size() + 1));
  const std::string stripped = support::StripTrailingSlash(path);
  if (support::IsSlashAt(path, path.size())) {
    FUZZ_CHECK(stripped == path.substr(0, path.size() - 1));
  } else {
    FUZZ_CHECK(stripped == path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  CheckSplit(path);
  CheckExtension(path);
  CheckSlashes(path);
  return 0;
}
