/*
 * Carries one run of the tool from its arguments to its exit code. Run parses the settings, opens
 * the archive named after the executable, lets the route store the input and then shows the
 * backups that could not be made. RunTool wraps it and turns whatever it throws into an error
 * message.
 */
#include "app/run.h"

#include <exception>

#include "app/failure_report.h"
#include "app/messages.h"
#include "app/routes.h"
#include "lod/archive/lod.h"
#include "os/os.h"
#include "support/app_path.h"
#include "support/file_io.h"
#include "support/os_error.h"
#include "support/path.h"

namespace app {

namespace {

std::string WithoutAtPrefix(const std::string& path) {
  // Only one "@" is dropped: "@@a.bmp" becomes "@a.bmp".
  return (!path.empty() && path[0] == '@') ? path.substr(1) : path;
}

void Run(const std::vector<std::string>& arguments, TRunSettings& settings) {
  settings = ParseArguments(arguments);
  if (!settings.Silent) os::ReleaseConsole();
  // Without an input the run ends here, before an archive could be created.
  if (settings.InputPath.empty()) {
    ShowText(settings, support::ReadFileText(support::AppPath() + "ReadMe.txt"));
    return;
  }
  lod::TLOD archive;
  OpenOrCreateArchive(archive, ArchivePathFor(os::ExecutablePath()));
  RouteContext context{settings, archive, WithoutAtPrefix(settings.InputPath), support::AppPath(), {}};
  RunRoute(ChooseRoute(context.inputPath), context);
  // Reached only when the route returned normally; these texts say that the entry was stored,
  // which would be untrue after a throw.
  for (const std::string& text : context.unmadeBackups) ShowError(settings, text);
}

}  // namespace

std::string ArchivePathFor(const std::string& executablePath) {
  // Left alone, a failed lookup would name the archive ".lod" in the current folder.
  if (executablePath.empty()) support::RaiseOSError();
  return support::ReplacePathExt(executablePath, ".lod");
}

int RunTool(const std::vector<std::string>& arguments) {
  // Declared outside the try so that the handler reports with the parsed choices, such as Silent.
  // If parsing itself throws, the defaults apply.
  TRunSettings settings;
  try {
    Run(arguments, settings);
  } catch (...) {
    try {
      ShowError(settings, DescribeFailure(std::current_exception()));
    } catch (...) {
      // Nothing is left to report with; the exit code stays 0 all the same.
    }
  }
  return 0;
}

}  // namespace app
