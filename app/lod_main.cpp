// baleworth-lod: shows what an archive holds, so that a user can see what a run did, and
// takes entries out of it again.

#include <string>
#include <vector>

#include "app/entry_extraction.h"
#include "app/entry_listing.h"
#include "app/failure_report.h"
#include "app/printable_name.h"
#include "lod/archive_check.h"
#include "lod/lod.h"
#include "os/os.h"
#include "rtl/file_stream.h"

namespace {

constexpr const char* kUsage =
    "Usage: baleworth-lod list ARCHIVE\n"
    "       baleworth-lod extract ARCHIVE [--into FOLDER] [NAME...]\n"
    "       baleworth-lod check ARCHIVE\n"
    "list     shows the entries of a LOD archive: name, type, size, packed size and offset.\n"
    "extract  writes every entry, or the named ones, into FOLDER (default: the current folder).\n"
    "         Pictures come out as BMP files; no existing file is overwritten.\n"
    "check    reads the whole archive without changing it and reports every problem found;\n"
    "         the exit code is 1 when there is any.\n";

struct ExtractArguments {
  std::string archive;
  std::string folder;
  std::vector<std::string> names;
};

std::int64_t FileSizeOf(const std::string& path) {
  rtl::TFileStream file(path, rtl::fmOpenRead | rtl::fmShareDenyNone);
  return file.Size();
}

lod::TLOD OpenArchive(const std::string& path) {
  lod::TLOD archive;
  archive.FileName = path;
  archive.Open();
  return archive;
}

int List(const std::string& path) {
  const lod::TLOD archive = OpenArchive(path);
  os::WriteStandardOutput(app::FormatEntryListing(archive, FileSizeOf(path)));
  return 0;
}

int Extract(const ExtractArguments& arguments) {
  lod::TLOD archive = OpenArchive(arguments.archive);
  const app::ExtractionCount count =
      app::ExtractEntries(archive, arguments.folder, arguments.names, [](const std::string& name, const std::string& why) {
        os::WriteStandardError("baleworth-lod: " + app::PrintableName(name) + ": " + why + "\n");
      });
  os::WriteStandardOutput(std::to_string(count.written) + (count.written == 1 ? " entry" : " entries") +
                          " extracted, " + std::to_string(count.failed) + " failed\n");
  return count.failed == 0 ? 0 : 1;
}

int Check(const std::string& path) {
  const std::vector<lod::ArchiveFinding> findings = lod::CheckArchive(path);
  std::string text;
  for (const lod::ArchiveFinding& finding : findings) {
    text += (finding.entry ? "entry \"" + app::PrintableName(*finding.entry) + "\": " : "archive: ") + finding.text + "\n";
  }
  text += findings.empty() ? "no problems found\n"
                           : std::to_string(findings.size()) + (findings.size() == 1 ? " problem" : " problems") + " found\n";
  os::WriteStandardOutput(text);
  return findings.empty() ? 0 : 1;
}

// ARCHIVE [--into FOLDER] [NAME...]; "--into" may stand anywhere after the archive.
bool ParseExtract(const std::vector<std::string>& arguments, ExtractArguments& parsed) {
  if (arguments.size() < 2) return false;
  parsed.archive = arguments[1];
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    if (arguments[i] != "--into") {
      parsed.names.push_back(arguments[i]);
    } else if (++i < arguments.size() && parsed.folder.empty()) {
      parsed.folder = arguments[i];
    } else {
      return false;
    }
  }
  return true;
}

int Usage() {
  os::WriteStandardError(kUsage);
  return 2;
}

int Dispatch(const std::vector<std::string>& arguments) {
  if (arguments.size() == 2 && arguments[0] == "list") return List(arguments[1]);
  if (arguments.size() == 2 && arguments[0] == "check") return Check(arguments[1]);
  ExtractArguments extract;
  if (!arguments.empty() && arguments[0] == "extract" && ParseExtract(arguments, extract)) return Extract(extract);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  os::IgnoreBrokenPipes();
  os::PrepareHeap();
  app::InstallOutOfMemoryHandler();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    return Dispatch(arguments);
  } catch (...) {
    os::WriteStandardError("baleworth-lod: " + app::DescribeFailure(std::current_exception()) + "\n");
    return 1;
  }
}
