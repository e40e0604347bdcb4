/*
 * Lowers the process's own file size limit around one call, in a forked child when the writer is
 * to be killed, else in the calling process, which gets its limit and signal handling back.
 */
#include "size_limit_posix.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace testing_support {

int RunBeyondTheSizeLimit(PastTheLimit outcome, const std::function<int()>& write) {
  const bool killed = outcome == PastTheLimit::WriterIsKilled;
  const pid_t child = killed ? fork() : 0;
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  // Only the soft limit drops. A lowered hard limit could not be raised again without privileges.
  const rlimit limit{kFileSizeLimit, previous.rlim_max};
  const auto oldHandler = signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  const int code = write();
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, oldHandler);
  // Reached only when the signal did not come; the parent then returns -1.
  if (killed) _exit(0);
  return code;
}

}  // namespace testing_support
