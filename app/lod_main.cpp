// baleworth-lod: shows what an archive holds, so that a user can see what a run did.

#include <string>
#include <vector>

#include "app/entry_listing.h"
#include "app/failure_report.h"
#include "lod/lod.h"
#include "os/os.h"
#include "rtl/file_stream.h"

namespace {

constexpr const char* kUsage =
    "Usage: baleworth-lod list ARCHIVE\n"
    "Lists the entries of a LOD archive: name, type, size, packed size and offset.\n";

std::int64_t FileSizeOf(const std::string& path) {
  rtl::TFileStream file(path, rtl::fmOpenRead | rtl::fmShareDenyNone);
  return file.Size();
}

int List(const std::string& path) {
  lod::TLOD archive;
  archive.FileName = path;
  archive.Open();
  os::WriteStandardOutput(app::FormatEntryListing(archive, FileSizeOf(path)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  os::IgnoreBrokenPipes();
  app::InstallOutOfMemoryHandler();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() != 2 || arguments[0] != "list") {
    os::WriteStandardError(kUsage);
    return 2;
  }
  try {
    return List(arguments[1]);
  } catch (...) {
    os::WriteStandardError("baleworth-lod: " + app::DescribeFailure(std::current_exception()) + "\n");
    return 1;
  }
}
