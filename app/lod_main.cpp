// baleworth-lod: shows what an archive holds, so that a user can see what a run did, and
// takes entries out of it again.

#include <string>
#include <vector>

#include "app/batch_add.h"
#include "app/entry_extraction.h"
#include "app/entry_listing.h"
#include "app/entry_removal.h"
#include "app/failure_report.h"
#include "app/printable_name.h"
#include "graphics/jv_pcx.h"
#include "lod/archive_check.h"
#include "lod/compaction.h"
#include "lod/lod.h"
#include "os/os.h"
#include "rtl/file_stream.h"

namespace {

constexpr const char* kUsage =
    "Usage: baleworth-lod list ARCHIVE\n"
    "       baleworth-lod extract ARCHIVE [--into FOLDER] [--damaged] [NAME...]\n"
    "       baleworth-lod add ARCHIVE [--no-backup] [--overwrite-backup] FILE...\n"
    "       baleworth-lod remove ARCHIVE [--no-backup] [--overwrite-backup] NAME...\n"
    "       baleworth-lod check ARCHIVE\n"
    "       baleworth-lod compact ARCHIVE\n"
    "list     shows the entries of a LOD archive: name, type, size, packed size and offset.\n"
    "extract  writes every entry, or the named ones, into FOLDER (default: the current folder).\n"
    "         Pictures come out as BMP files; no existing file is overwritten. A damaged\n"
    "         entry is reported and not written; --damaged writes what can be read of it.\n"
    "add      stores each file as a drop of it on the tool would (pictures and object\n"
    "         packages converted, replaced entries backed up); creates a missing archive.\n"
    "remove   takes the named entries out of the archive, each backed up first into the\n"
    "         backup folder beside it (\"ARCHIVE Backup\"), as a replacement would be.\n"
    "check    reads the whole archive without changing it and reports every problem found;\n"
    "         the exit code is 1 when there is any.\n"
    "compact  rewrites the archive without the space that replaced and removed entries left.\n"
    "Examples: baleworth-lod list h3bitmap.lod\n"
    "          baleworth-lod extract h3bitmap.lod --into pictures view.pcx\n"
    "          baleworth-lod add h3bitmap.lod mod/*.bmp mod/Tree.obj\n"
    "          baleworth-lod remove h3bitmap.lod view.pcx\n"
    "          baleworth-lod check h3bitmap.lod\n"
    "          baleworth-lod compact h3bitmap.lod\n";

struct ExtractArguments {
  std::string archive;
  std::string folder;
  app::ExtractionChoices choices;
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

void ReportEntryFailure(const std::string& name, const std::string& why) {
  os::WriteStandardError("baleworth-lod: " + app::PrintableName(name) + ": " + why + "\n");
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

int List(const std::string& path) {
  const lod::TLOD archive = OpenArchive(path);
  os::WriteStandardOutput(app::FormatEntryListing(archive, FileSizeOf(path)));
  return 0;
}

int Extract(const ExtractArguments& arguments) {
  lod::TLOD archive = OpenArchive(arguments.archive);
  const app::ExtractionCount count = app::ExtractEntries(archive, arguments.folder, arguments.names, arguments.choices,
                                                          ReportEntryFailure);
  os::WriteStandardOutput(Counted(static_cast<std::size_t>(count.written), "entry", "entries") + " extracted, " +
                          std::to_string(count.failed) + " failed\n");
  return count.failed == 0 ? 0 : 1;
}

// ARCHIVE [--no-backup] [--overwrite-backup] NAME...: the switches may stand anywhere after
// the archive; everything else is a name.
struct NamesAndSwitches {
  std::string archive;
  app::BackupChoices backup;
  std::vector<std::string> names;
};

bool ParseNamesAndSwitches(const std::vector<std::string>& arguments, NamesAndSwitches& parsed) {
  if (arguments.size() < 3) return false;
  parsed.archive = arguments[1];
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    if (arguments[i] == "--no-backup") {
      parsed.backup.noBackup = true;
    } else if (arguments[i] == "--overwrite-backup") {
      parsed.backup.overwriteBackup = true;
    } else {
      parsed.names.push_back(arguments[i]);
    }
  }
  return !parsed.names.empty();
}

// One line, redrawn in place: files done of all, and the one now being stored.
constexpr std::size_t kProgressWidth = 79;

void ShowProgressLine(const std::string& text) {
  const std::string line = text.size() > kProgressWidth ? text.substr(0, kProgressWidth - 3) + "..." : text;
  os::WriteStandardError("\r" + line + std::string(kProgressWidth - line.size(), ' ') + "\r");
}

void ShowProgress(std::size_t done, std::size_t total, const std::string& file) {
  ShowProgressLine("[" + std::to_string(done + 1) + "/" + std::to_string(total) + "] " + app::PrintableName(file));
}

int Add(const NamesAndSwitches& arguments) {
  const bool terminal = os::StandardErrorIsTerminal();
  app::AddReporters report;
  report.failure = [terminal](const std::string& file, const std::string& why) {
    if (terminal) ShowProgressLine("");
    ReportEntryFailure(file, why);
  };
  if (terminal) report.progress = ShowProgress;
  const app::AddCount count = app::AddFiles(arguments.archive, arguments.names, arguments.backup, report);
  if (terminal) ShowProgressLine("");
  os::WriteStandardOutput(Counted(static_cast<std::size_t>(count.stored), "file", "files") + " stored, " +
                          std::to_string(count.failed) + " failed\n");
  return count.failed == 0 ? 0 : 1;
}

int Compact(const std::string& path) {
  const lod::CompactionResult result = lod::CompactArchive(path);
  os::WriteStandardOutput("Compacted: " + std::to_string(result.oldSize) + " bytes before, " +
                          std::to_string(result.newSize) + " after, " +
                          std::to_string(result.oldSize - result.newSize) + " saved\n");
  return 0;
}

int Remove(const NamesAndSwitches& arguments) {
  lod::TLOD archive = OpenArchive(arguments.archive);
  const app::RemovalCount count = app::RemoveEntries(archive, arguments.names, arguments.backup, ReportEntryFailure);
  os::WriteStandardOutput(Counted(count.removed, "entry", "entries") + " removed, " + std::to_string(count.failed) +
                          " failed\n");
  return count.failed == 0 ? 0 : 1;
}

int Check(const std::string& path) {
  const std::vector<lod::ArchiveFinding> findings = lod::CheckArchive(path);
  std::string text;
  for (const lod::ArchiveFinding& finding : findings) {
    text += (finding.entry ? "entry \"" + app::PrintableName(*finding.entry) + "\": " : "archive: ") + finding.text + "\n";
  }
  text += findings.empty() ? "no problems found\n" : Counted(findings.size(), "problem", "problems") + " found\n";
  os::WriteStandardOutput(text);
  return findings.empty() ? 0 : 1;
}

// ARCHIVE [--into FOLDER] [--damaged] [NAME...]; the switches may stand anywhere after the archive.
bool ParseExtract(const std::vector<std::string>& arguments, ExtractArguments& parsed) {
  if (arguments.size() < 2) return false;
  parsed.archive = arguments[1];
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    if (arguments[i] == "--damaged") {
      parsed.choices.damaged = true;
    } else if (arguments[i] != "--into") {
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
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    os::WriteStandardOutput(kUsage);
    return 0;
  }
  if (arguments.size() == 2 && arguments[0] == "list") return List(arguments[1]);
  if (arguments.size() == 2 && arguments[0] == "check") return Check(arguments[1]);
  if (arguments.size() == 2 && arguments[0] == "compact") return Compact(arguments[1]);
  ExtractArguments extract;
  if (!arguments.empty() && arguments[0] == "extract" && ParseExtract(arguments, extract)) return Extract(extract);
  NamesAndSwitches named;
  if (!arguments.empty() && arguments[0] == "add" && ParseNamesAndSwitches(arguments, named)) return Add(named);
  if (!arguments.empty() && arguments[0] == "remove" && ParseNamesAndSwitches(arguments, named)) return Remove(named);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  os::IgnoreBrokenPipes();
  os::PrepareHeap();
  app::InstallOutOfMemoryHandler();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    graphics::RegisterPcxFormat();  // add reads PCX pictures as the drop tool does
    return Dispatch(arguments);
  } catch (...) {
    os::WriteStandardError("baleworth-lod: " + app::DescribeFailure(std::current_exception()) + "\n");
    return 1;
  }
}
