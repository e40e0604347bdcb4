/*
 * Runs a child with fork and execv, its input taken from /dev/null and its two outputs sent to
 * temporary files, so a chatty child cannot block on a full pipe. The constructor starts it, and
 * Wait polls for its end and turns both files into strings. The pid decides who cleans up: Wait
 * sets it to -1 once the child is reaped, and the destructor kills, reaps and deletes only while
 * it is positive. Wait takes one call per object, since it gives up the pid and removes the files.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "file_bytes.h"

namespace testing_support {

struct ChildProcess::State {
  pid_t pid = -1;
  std::string outputFile;
  std::string errorFile;
};

namespace {

// mkstemp fills in the X's in place and creates the file. The descriptor is closed because the
// child opens the file again by its path.
std::string TempCapture() {
  char name[] = "/tmp/baleworth-capture-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot create a capture file");
  close(fd);
  return name;
}

std::string ReadAndRemove(const std::string& path) {
  const Bytes bytes = ReadAll(path);
  std::remove(path.c_str());
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::string& workingFolder)
    : state_(new State) {
  state_->outputFile = TempCapture();
  state_->errorFile = TempCapture();
  // The pointers borrow from the caller's strings, which outlive the execv. execv needs the
  // closing null pointer to find the end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  state_->pid = fork();
  if (state_->pid < 0) throw std::runtime_error("fork failed");
  // The child leaves through _exit so that it does not run the parent's exit handlers or flush its
  // copied buffers. Code 126 means the setup failed and 127 that execv did; Wait reports both like
  // a tool's own exit code.
  if (state_->pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(state_->outputFile.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(state_->errorFile.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(workingFolder.c_str()) != 0) {
      _exit(126);
    }
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
}

namespace {

constexpr int kWaitLimitSeconds = 120;

// Waits at most the limit; a child still running then is killed, so a hung tool cannot
// stall the test run. Returns false when it had to be killed.
bool WaitBounded(pid_t pid, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitLimitSeconds);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

ChildProcess::~ChildProcess() {
  // A child nobody waited for (a test that stopped early) must not outlive the test.
  if (state_->pid > 0) {
    int status = 0;
    kill(state_->pid, SIGKILL);
    waitpid(state_->pid, &status, 0);
    std::remove(state_->outputFile.c_str());
    std::remove(state_->errorFile.c_str());
  }
  delete state_;
}

ProcessResult ChildProcess::Wait() {
  ProcessResult result;
  int status = 0;
  const bool ended = WaitBounded(state_->pid, status);
  state_->pid = -1;
  // A child ended by a signal has no exit code and gives -1, as one killed at the limit does.
  result.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = ReadAndRemove(state_->outputFile);
  result.standardError = ReadAndRemove(state_->errorFile);
  if (!ended) result.standardError += "\n[ended: still running after " + std::to_string(kWaitLimitSeconds) + " s]\n";
  return result;
}

}  // namespace testing_support
