#pragma once
// Runs a built executable as a user would: in a given folder, with arguments, capturing its
// standard output and standard error.

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exitCode = -1;
  std::string standardOutput;
  std::string standardError;
};

class ChildProcess {
 public:
  ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
               const std::string& workingFolder);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  ProcessResult Wait();

 private:
  struct State;
  State* state_;
};

inline ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                                const std::string& workingFolder) {
  return ChildProcess(executable, arguments, workingFolder).Wait();
}

}  // namespace testing_support
