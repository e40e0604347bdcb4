// baleworth-lod: shows what an archive holds, so that a user can see what a run did, takes
// entries out of it again, and stores many files at once.

#include <string>
#include <vector>

#include "app/batch_add.h"
#include "app/entry_extraction.h"
#include "app/entry_listing.h"
#include "app/entry_removal.h"
#include "app/entry_selection.h"
#include "app/failure_report.h"
#include "app/input_files.h"
#include "app/lod_command_line.h"
#include "app/plain_failure.h"
#include "app/printable_name.h"
#include "graphics/jv_pcx.h"
#include "lod/archive/archive_hold.h"
#include "lod/archive/compaction.h"
#include "lod/archive/lod.h"
#include "lod/diagnosis/archive_check.h"
#include "lod/diagnosis/compaction_saving.h"
#include "os/os.h"

namespace {

using app::LodCommand;
using app::LodCommandLine;

// Every message is one line: the program and command, what it is about, and what happened.
class Reporter {
 public:
  explicit Reporter(std::string command) : prefix_("baleworth-lod " + std::move(command) + ": ") {}
  // The subject is written as given and only the text is folded into one line, so Entry and File
  // bring their subject into its shown form first.
  void About(const std::string& subject, const std::string& text) const {
    os::WriteStandardError(prefix_ + subject + ": " + app::OneLineText(text) + "\n");
  }
  void Entry(const std::string& name, const std::string& text) const { About(app::PrintableName(name), text); }
  void File(const std::string& path, const std::string& text) const { About(app::ShownPath(path), text); }
  void Plain(const std::string& text) const { os::WriteStandardError(prefix_ + app::OneLineText(text) + "\n"); }
  // The returned function keeps a pointer to this Reporter and must not outlive it; the one in
  // main lives until Run has returned.
  app::EntryReporter ForEntries() const {
    return [this](const std::string& name, const std::string& text) { Entry(name, text); };
  }

 private:
  std::string prefix_;
};

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Only sets the name and the wait; the entries can be read once the caller has built its
// ArchiveHold.
lod::TLOD ArchiveAt(const std::string& path, const lod::InUseWait& wait) {
  lod::TLOD archive;
  archive.FileName = path;
  archive.WaitWhileInUse = wait;
  return archive;
}

// A pattern that matches nothing is reported and makes the status 1, but the listing of what did
// match is still written.
int List(const LodCommandLine& line, const Reporter& report) {
  lod::TLOD archive = ArchiveAt(line.archive, line.options.wait);
  lod::ArchiveHold hold(archive, lod::HoldKind::Reading);
  app::EntrySelection selection;
  if (line.operands.empty()) {
    for (std::size_t i = 0; i < archive.Entries.size(); ++i) selection.indexes.push_back(i);
  } else {
    selection = app::SelectEntries(archive, line.operands);
  }
  // These notes go to standard error, so that standard output carries only the listing and its
  // JSON form stays parsable.
  for (const auto& alias : selection.aliases) report.Entry(alias.given, app::PictureAliasText(alias.entry));
  for (const std::string& given : selection.unmatched) report.Entry(given, app::NothingFoundText(given));
  const std::int64_t fileSize = hold.File().Size();
  const std::vector<app::ListedEntry> entries = app::DescribeEntries(archive, hold.File(), fileSize, selection.indexes);
  os::WriteStandardOutput(line.options.json ? app::FormatEntryJson(entries, fileSize)
                                            : app::FormatEntryListing(entries, fileSize));
  return selection.unmatched.empty() ? 0 : 1;
}

// Writers are kept out for the whole run, so that every file comes from one state of the archive.
int Extract(const LodCommandLine& line, const Reporter& report) {
  lod::TLOD archive = ArchiveAt(line.archive, line.options.wait);
  const lod::ArchiveHold hold(archive, lod::HoldKind::Reading);
  // The values are matched by position and all three are bool, so a changed order would still
  // compile and swap their meanings.
  const app::ExtractionChoices choices{line.options.damaged, line.options.overwrite, line.options.png};
  const app::ExtractionCount count = app::ExtractEntries(archive, line.options.folder, line.operands, choices,
                                                         report.ForEntries(), report.ForEntries());
  os::WriteStandardOutput(Counted(static_cast<std::size_t>(count.written), "entry", "entries") + " extracted, " +
                          std::to_string(count.failed) + " failed\n");
  return count.failed == 0 ? 0 : 1;
}

// One line, redrawn in place: files done of all, and the one now being stored.
constexpr std::size_t kProgressWidth = 79;

// The text is cut or padded to exactly 79 bytes, so that it covers what the line showed before:
// 100 bytes become the first 76 and "...", 20 bytes get 59 spaces. An empty text therefore wipes
// the line. The closing carriage return puts the cursor back at the start, where the next message
// begins.
void ShowProgressLine(const std::string& text) {
  const std::string line = text.size() > kProgressWidth ? text.substr(0, kProgressWidth - 3) + "..." : text;
  os::WriteStandardError("\r" + line + std::string(kProgressWidth - line.size(), ' ') + "\r");
}

void ShowProgress(std::size_t done, std::size_t total, const std::string& file) {
  ShowProgressLine("[" + std::to_string(done + 1) + "/" + std::to_string(total) + "] " + app::ShownPath(file));
}

// The short words are padded to ten columns so that the names after them line up; the longer
// "replaced, not backed up" pushes its name further right.
std::string OutcomeWord(app::AddOutcome outcome) {
  switch (outcome) {
    case app::AddOutcome::New: return "new       ";
    case app::AddOutcome::Replaced: return "replaced  ";
    case app::AddOutcome::ReplacedUnbacked: return "replaced, not backed up  ";
    case app::AddOutcome::Failed: return "failed    ";
  }
  return "";
}

// An operand that cannot be expanded does not stop the run: it is reported, the files that were
// found are still stored, and the status is 1 at the end.
int Add(const LodCommandLine& line, const Reporter& report) {
  const app::InputFiles inputs = app::ExpandInputs(line.operands, line.options.recursive, line.archive);
  for (const app::InputFailure& failure : inputs.failures) {
    report.File(failure.given, failure.why);
    // These inputs are not handed to AddFiles, so its outcome callback cannot write their line.
    if (line.options.verbose) {
      os::WriteStandardOutput(OutcomeWord(app::AddOutcome::Failed) + app::ShownPath(failure.given) + "\n");
    }
  }
  const bool terminal = os::StandardErrorIsTerminal();
  app::AddReporters reporters;
  // The callbacks capture locals by reference and may be called only while Add runs. The progress
  // line is wiped first, or the tail of a longer one would stay visible behind the message.
  reporters.failure = [&](const std::string& file, const std::string& why) {
    if (terminal) ShowProgressLine("");
    report.File(file, why);
  };
  reporters.notice = reporters.failure;
  // Progress is set only for a terminal, which keeps its carriage returns out of a redirected log.
  if (terminal) reporters.progress = ShowProgress;
  if (line.options.verbose) {
    reporters.outcome = [&](const std::string& file, app::AddOutcome outcome) {
      if (terminal) ShowProgressLine("");
      os::WriteStandardOutput(OutcomeWord(outcome) + app::ShownPath(file) + "\n");
    };
  }
  const app::AddCount count =
      app::AddFiles(line.archive, inputs.files, {line.options.backup, line.options.raw}, line.options.wait, reporters);
  if (terminal) ShowProgressLine("");
  // Both kinds of failure count: 2 inputs that could not be expanded and 1 that could not be
  // stored give "3 failed".
  const std::size_t failed = static_cast<std::size_t>(count.failed) + inputs.failures.size();
  os::WriteStandardOutput(Counted(static_cast<std::size_t>(count.added + count.replaced), "file", "files") +
                          " stored: " + std::to_string(count.added) + " new, " + std::to_string(count.replaced) +
                          " replaced (" + std::to_string(count.backedUp) + " backed up), " + std::to_string(failed) +
                          " failed\n");
  return failed == 0 ? 0 : 1;
}

// The backups and the table write are one action: what is backed up is what goes.
int Remove(const LodCommandLine& line, const Reporter& report) {
  lod::TLOD archive = ArchiveAt(line.archive, line.options.wait);
  const lod::ArchiveHold hold(archive, lod::HoldKind::Writing);
  const app::RemovalCount count =
      app::RemoveEntries(archive, line.operands, line.options.backup, report.ForEntries(), report.ForEntries());
  os::WriteStandardOutput(Counted(count.removed, "entry", "entries") + " removed, " + std::to_string(count.failed) +
                          " failed\n");
  return count.failed == 0 ? 0 : 1;
}

// Findings are the command's result and go to standard output, so no Reporter is needed; a check
// that cannot be carried out throws and is reported by main. Both end in status 1.
int Check(const LodCommandLine& line) {
  lod::CheckWithSaving result;
  // The result is assigned whole by each attempt, so a repeated one keeps no findings of the
  // attempt before.
  lod::RetryWhileInUse(line.archive, line.options.wait, [&] { result = lod::CheckArchiveAndSaving(line.archive); });
  std::string text;
  for (const lod::ArchiveFinding& finding : result.findings) {
    text += (finding.entry ? "entry \"" + app::PrintableName(*finding.entry) + "\": " : "archive: ") +
            app::OneLineText(finding.text) + "\n";
  }
  text += result.findings.empty() ? "no problems found\n"
                                  : Counted(result.findings.size(), "problem", "problems") + " found\n";
  // This tests whether a saving is given, not how large it is: a saving of 0 is still printed as
  // "0 bytes". It has no effect on the status.
  if (result.saving)
    text += "compact would save " + Counted(static_cast<std::size_t>(*result.saving), "byte", "bytes") + "\n";
  os::WriteStandardOutput(text);
  return result.findings.empty() ? 0 : 1;
}

int Compact(const LodCommandLine& line) {
  lod::CompactionResult result;
  lod::RetryWhileInUse(line.archive, line.options.wait, [&] { result = lod::CompactArchive(line.archive); });
  os::WriteStandardOutput("Compacted: " + std::to_string(result.oldSize) + " bytes before, " +
                          std::to_string(result.newSize) + " after, " +
                          std::to_string(result.oldSize - result.newSize) + " saved\n");
  return 0;
}

// Needs line.command to be set, since it is dereferenced at once; main gets here for Kind::Run
// alone.
int Run(const LodCommandLine& line, const Reporter& report) {
  switch (*line.command) {
    case LodCommand::List: return List(line, report);
    case LodCommand::Extract: return Extract(line, report);
    case LodCommand::Add: return Add(line, report);
    case LodCommand::Remove: return Remove(line, report);
    case LodCommand::Check: return Check(line);
    case LodCommand::Compact: return Compact(line);
  }
  return 2;
}

}  // namespace

// The exit status is 0 for success, help and version, 1 when a command failed wholly or in part or
// Check found problems, and 2 for a command line that could not be used. The process-wide
// preparations come first, so that they are in force for all later output and allocation.
int main(int argc, char** argv) {
  os::IgnoreBrokenPipes();
  os::PrepareHeap();
  app::InstallOutOfMemoryHandler();
  const LodCommandLine line = app::ParseLodCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.kind) {
    case LodCommandLine::Kind::Wrong: os::WriteStandardError(line.wrong + "\n"); return 2;
    case LodCommandLine::Kind::Help:
      os::WriteStandardOutput(line.command ? app::LodCommandUsage(*line.command) : app::LodUsage());
      return 0;
    case LodCommandLine::Kind::Version:
      os::WriteStandardOutput(std::string("baleworth-lod ") + BALEWORTH_VERSION + "\n");
      return 0;
    case LodCommandLine::Kind::Run: break;
  }
  const Reporter report(app::LodCommandName(*line.command));
  // An exception destroys the command's ArchiveHold while it unwinds, before the handler writes
  // its line.
  try {
    graphics::RegisterPcxFormat();  // add reads PCX pictures as the drop tool does
    return Run(line, report);
  } catch (...) {
    report.Plain(app::PlainFailureText(std::current_exception()));
    return 1;
  }
}
