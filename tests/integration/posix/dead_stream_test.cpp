// A message the tool cannot deliver is lost, not fatal: with standard error (or standard
// output, for the help text) a pipe whose reader is gone, or closed altogether, the run still
// ends normally with exit code 0 and leaves the archive as it would have.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "../tool_fixture.h"
#include "archive_reader.h"
#include "file_bytes.h"
#include "tool_location.h"

namespace dead_stream_test {

using namespace testing_support;

enum class Dead { BrokenPipe, Closed };

struct DeadStreamCase {
  std::string name;
  int stream;  // STDOUT_FILENO or STDERR_FILENO
  Dead how;
  std::vector<std::string> arguments;
};

void PrintTo(const DeadStreamCase& c, std::ostream* out) { *out << c.name; }

// The child's wait status. SIGPIPE is set back to its default in the child, so that only the
// tool itself can be what ignores it; the other streams go to /dev/null.
int RunWithDeadStream(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::string& folder, int stream, Dead how) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  close(pipeEnds[0]);  // the reader is gone before the tool starts
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (how == Dead::Closed) {
      close(stream);
    } else {
      dup2(pipeEnds[1], stream);
    }
    close(pipeEnds[1]);
    close(null);
    if (chdir(folder.c_str()) == 0) execv(executable.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

class DeadStreamTest : public ToolFixture, public ::testing::WithParamInterface<DeadStreamCase> {};

TEST_P(DeadStreamTest, TheRunEndsNormallyWithExitCodeZero) {
  const DeadStreamCase& c = GetParam();
  const int status = RunWithDeadStream(Tool(), c.arguments, WorkFolder(), c.stream, c.how);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  if (c.arguments.size() > 1) {
    // The failure came after the archive was made; it is there, empty and whole.
    const ParsedArchive archive = ReadArchive();
    EXPECT_EQ(CheckArchive(archive), "");
    EXPECT_EQ(archive.count, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DeadStreamTest,
    ::testing::Values(
        DeadStreamCase{"FailureToABrokenPipe", STDERR_FILENO, Dead::BrokenPipe, {"/Silent", "missing.txt"}},
        DeadStreamCase{"FailureToAClosedStream", STDERR_FILENO, Dead::Closed, {"/Silent", "missing.txt"}},
        DeadStreamCase{"StandInBoxToABrokenPipe", STDERR_FILENO, Dead::BrokenPipe, {"missing.txt"}},
        DeadStreamCase{"HelpToABrokenPipe", STDOUT_FILENO, Dead::BrokenPipe, {"/Silent"}}),
    [](const ::testing::TestParamInfo<DeadStreamCase>& info) { return info.param.name; });

TEST_F(DeadStreamTest, AListingToABrokenPipeEndsNormally) {
  Run({"/Silent", "missing.bin"});  // creates the archive empty
  WriteAll(WorkFile("notes.txt"), "not an archive");
  const std::pair<std::string, int> cases[] = {{Archive(), STDOUT_FILENO}, {WorkFile("notes.txt"), STDERR_FILENO}};
  for (const auto& [file, stream] : cases) {
    const int status =
        RunWithDeadStream(BuiltExecutable("baleworth-lod"), {"list", file}, WorkFolder(), stream, Dead::BrokenPipe);
    EXPECT_TRUE(WIFEXITED(status)) << file << " ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
}

}  // namespace dead_stream_test
