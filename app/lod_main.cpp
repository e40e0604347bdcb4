// baleworth-lod: shows what an archive holds, so that a user can see what a run did, and
// takes entries out of it again.

#include <chrono>
#include <string>
#include <vector>

#include "app/batch_add.h"
#include "app/entry_extraction.h"
#include "app/entry_listing.h"
#include "app/entry_removal.h"
#include "app/failure_report.h"
#include "app/printable_name.h"
#include "graphics/jv_pcx.h"
#include "lod/diagnosis/archive_check.h"
#include "lod/archive/archive_hold.h"
#include "lod/archive/compaction.h"
#include "lod/archive/lod.h"
#include "os/os.h"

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
    "--wait SECONDS, anywhere after the command: how long to wait for an archive that another\n"
    "         program holds (default 10; 0 fails at once). Each command holds the archive for\n"
    "         its whole run: list and extract keep writers out, add, remove and compact\n"
    "         keep everyone out.\n"
    "Examples: baleworth-lod list h3bitmap.lod\n"
    "          baleworth-lod extract h3bitmap.lod --into pictures view.pcx\n"
    "          baleworth-lod add h3bitmap.lod mod/*.bmp mod/Tree.obj\n"
    "          baleworth-lod remove h3bitmap.lod view.pcx\n"
    "          baleworth-lod check h3bitmap.lod\n"
    "          baleworth-lod compact h3bitmap.lod\n";

constexpr std::chrono::seconds kDefaultWait{10};
constexpr std::uint32_t kLongestWaitSeconds = 24 * 60 * 60;

struct ExtractArguments {
  std::string archive;
  std::string folder;
  app::ExtractionChoices choices;
  std::vector<std::string> names;
};

// Takes "--wait SECONDS" out of the arguments after the command: how long every open of the
// archive waits while another program holds it. False when it is malformed or given twice.
bool TakeWait(std::vector<std::string>& arguments, lod::InUseWait& wait) {
  bool seen = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] != "--wait") continue;
    if (seen || i + 1 >= arguments.size()) return false;
    const std::string& value = arguments[i + 1];
    if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::uint32_t seconds = static_cast<std::uint32_t>(std::stoul(value));
    if (seconds > kLongestWaitSeconds) return false;
    wait = std::chrono::seconds(seconds);
    seen = true;
    arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.begin() + static_cast<std::ptrdiff_t>(i + 2));
    --i;
  }
  return true;
}

lod::TLOD ArchiveAt(const std::string& path, const lod::InUseWait& wait) {
  lod::TLOD archive;
  archive.FileName = path;
  archive.WaitWhileInUse = wait;
  return archive;
}

void ReportEntryFailure(const std::string& name, const std::string& why) {
  os::WriteStandardError("baleworth-lod: " + app::PrintableName(name) + ": " + why + "\n");
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

int List(const std::string& path, const lod::InUseWait& wait) {
  lod::TLOD archive = ArchiveAt(path, wait);
  lod::ArchiveHold hold(archive, lod::HoldKind::Reading);
  os::WriteStandardOutput(app::FormatEntryListing(archive, hold.File().Size()));
  return 0;
}

// Writers are kept out for the whole run, so that every file comes from one state of the archive.
int Extract(const ExtractArguments& arguments, const lod::InUseWait& wait) {
  lod::TLOD archive = ArchiveAt(arguments.archive, wait);
  const lod::ArchiveHold hold(archive, lod::HoldKind::Reading);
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

int Add(const NamesAndSwitches& arguments, const lod::InUseWait& wait) {
  const bool terminal = os::StandardErrorIsTerminal();
  app::AddReporters report;
  report.failure = [terminal](const std::string& file, const std::string& why) {
    if (terminal) ShowProgressLine("");
    ReportEntryFailure(file, why);
  };
  report.notice = report.failure;
  if (terminal) report.progress = ShowProgress;
  const app::AddCount count = app::AddFiles(arguments.archive, arguments.names, arguments.backup, wait, report);
  if (terminal) ShowProgressLine("");
  os::WriteStandardOutput(Counted(static_cast<std::size_t>(count.stored), "file", "files") + " stored, " +
                          std::to_string(count.failed) + " failed\n");
  return count.failed == 0 ? 0 : 1;
}

int Compact(const std::string& path, const lod::InUseWait& wait) {
  lod::CompactionResult result;
  lod::RetryWhileInUse(path, wait, [&] { result = lod::CompactArchive(path); });
  os::WriteStandardOutput("Compacted: " + std::to_string(result.oldSize) + " bytes before, " +
                          std::to_string(result.newSize) + " after, " +
                          std::to_string(result.oldSize - result.newSize) + " saved\n");
  return 0;
}

// The backups and the table write are one action: what is backed up is what goes.
int Remove(const NamesAndSwitches& arguments, const lod::InUseWait& wait) {
  lod::TLOD archive = ArchiveAt(arguments.archive, wait);
  const lod::ArchiveHold hold(archive, lod::HoldKind::Writing);
  const app::RemovalCount count = app::RemoveEntries(archive, arguments.names, arguments.backup, ReportEntryFailure);
  os::WriteStandardOutput(Counted(count.removed, "entry", "entries") + " removed, " + std::to_string(count.failed) +
                          " failed\n");
  return count.failed == 0 ? 0 : 1;
}

int Check(const std::string& path, const lod::InUseWait& wait) {
  std::vector<lod::ArchiveFinding> findings;
  lod::RetryWhileInUse(path, wait, [&] { findings = lod::CheckArchive(path); });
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

int Dispatch(std::vector<std::string> arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    os::WriteStandardOutput(kUsage);
    return 0;
  }
  lod::InUseWait wait = kDefaultWait;
  if (!TakeWait(arguments, wait)) return Usage();
  if (arguments.size() == 2 && arguments[0] == "list") return List(arguments[1], wait);
  if (arguments.size() == 2 && arguments[0] == "check") return Check(arguments[1], wait);
  if (arguments.size() == 2 && arguments[0] == "compact") return Compact(arguments[1], wait);
  ExtractArguments extract;
  if (!arguments.empty() && arguments[0] == "extract" && ParseExtract(arguments, extract)) return Extract(extract, wait);
  NamesAndSwitches named;
  if (!arguments.empty() && arguments[0] == "add" && ParseNamesAndSwitches(arguments, named)) return Add(named, wait);
  if (!arguments.empty() && arguments[0] == "remove" && ParseNamesAndSwitches(arguments, named)) {
    return Remove(named, wait);
  }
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
