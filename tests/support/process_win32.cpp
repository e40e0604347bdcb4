// Starts a child as Explorer or a console would: one command line quoted the way the C
// runtime splits it again. Output goes to temporary files rather than pipes, so a chatty child
// can never block on a full pipe and children started side by side cannot hold each other's
// pipes open through inherited handles.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "file_bytes.h"
#include "process.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

namespace {

// A child left running past this is taken to hang and is ended, so no test can stall CI.
constexpr DWORD kWaitLimitMs = 120000;
// How often a launch that Wine failed internally is tried before the test gives up.
constexpr int kLaunchAttempts = 3;

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + " failed, error " + std::to_string(GetLastError()));
}

// The inverse of the C runtime's argument splitting: backslashes are literal except before a
// quote, where they are doubled and the quote escaped.
std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

OwnedHandle TemporaryOutputFile() {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH) Fail("GetTempPathA");
  char name[MAX_PATH + 1];
  if (GetTempFileNameA(folder, "bwo", 0, name) == 0) Fail("GetTempFileNameA");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  OwnedHandle file(CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.valid()) Fail("CreateFileA(" + std::string(name) + ")");
  return file;
}

std::string ReadWholeFile(HANDLE file) {
  // The child shares this handle's file position, which it left at the end.
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) Fail("SetFilePointer");
  std::string contents;
  char buffer[16384];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) contents.append(buffer, read);
  return contents;
}

}  // namespace

struct ChildProcess::State {
  OwnedHandle process;
  OwnedHandle output;
  OwnedHandle error;
};

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::string& workingFolder)
    : state_(new State) {
  try {
    std::string commandLine = QuoteArgument(executable);
    for (const std::string& argument : arguments) commandLine += ' ' + QuoteArgument(argument);

    state_->output = TemporaryOutputFile();
    state_->error = TemporaryOutputFile();
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // The tests never type anything: the child reads an empty input, not the test's console.
    const OwnedHandle input(
        CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!input.valid()) Fail("CreateFileA(NUL)");

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = state_->output.get();
    startup.hStdError = state_->error.get();
    PROCESS_INFORMATION started{};
    // Wine under load now and then fails a launch with ERROR_INTERNAL_ERROR before the child
    // runs a single instruction; the tool was never started, so starting it again is the same test.
    const std::lock_guard<std::mutex> noTestFileOpen(OpenTestFileLock());
    for (int attempt = 1;; ++attempt) {
      if (CreateProcessA(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
        break;
      }
      if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kLaunchAttempts) {
        Fail("CreateProcessA(" + commandLine + ")");
      }
      Sleep(200 * attempt);
    }
    CloseHandle(started.hThread);
    state_->process = OwnedHandle(started.hProcess);
  } catch (...) {
    delete state_;
    throw;
  }
}

ChildProcess::~ChildProcess() {
  // A child nobody waited for (a test that stopped early) must not outlive the test.
  if (state_->process.valid() && WaitForSingleObject(state_->process.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(state_->process.get(), 1);
    WaitForSingleObject(state_->process.get(), 5000);
  }
  delete state_;
}

ProcessResult ChildProcess::Wait() {
  ProcessResult result;
  if (!state_->process.valid()) return result;
  if (WaitForSingleObject(state_->process.get(), kWaitLimitMs) != WAIT_OBJECT_0) {
    TerminateProcess(state_->process.get(), 1);
    WaitForSingleObject(state_->process.get(), 5000);
    result.standardOutput = ReadWholeFile(state_->output.get());
    result.standardError = ReadWholeFile(state_->error.get()) + "\n[ended: still running after " +
                           std::to_string(kWaitLimitMs / 1000) + " s]\n";
    state_->process.reset();
    return result;
  }
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(state_->process.get(), &exitCode)) Fail("GetExitCodeProcess");
  result.exitCode = static_cast<int>(exitCode);
  result.standardOutput = ReadWholeFile(state_->output.get());
  result.standardError = ReadWholeFile(state_->error.get());
  state_->process.reset();
  return result;
}

}  // namespace testing_support
