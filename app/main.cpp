/*
 * Prepares the process, then passes the arguments after the program name to RunTool with the PCX
 * format registered, and returns its exit code.
 */
#include <string>
#include <vector>

#include "app/failure_report.h"
#include "app/run.h"
#include "graphics/jv_pcx.h"
#include "os/os.h"
#include "support/app_path.h"

int main(int argc, char** argv) {
  os::IgnoreBrokenPipes();
  os::PrepareHeap();
  app::InstallOutOfMemoryHandler();
  try {
    support::InitAppPath();
    graphics::RegisterPcxFormat();
    const int exitCode = app::RunTool(std::vector<std::string>(argv + 1, argv + argc));
    graphics::UnregisterPcxFormat();
    return exitCode;
  } catch (...) {
    return 0;
  }
}
