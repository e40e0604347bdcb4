// The process runner must hand arguments over exactly as given, whatever quoting they need,
// or every tool test that passes a path with spaces tests something else.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace testing_support {
namespace {

// Builds the argument lines expected from echo_arguments. The brackets make empty arguments and
// edge spaces visible: {"", "after empty"} becomes "<>" and "<after empty>" on separate lines.
std::string Echoed(const std::vector<std::string>& arguments) {
  std::string lines;
  for (const std::string& argument : arguments) lines += "<" + argument + ">\n";
  return lines;
}

// Drops the line where the helper prints its working folder, leaving the arguments. Text without a
// newline gives an empty string.
std::string WithoutFirstLine(const std::string& text) {
  const auto end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
};

TEST(ChildProcessWin32, ArgumentsArriveUnchanged) {
  // Backslashes are literal on a Windows command line unless they precede a quote. "C:\my dir\"
  // needs quoting for its space, so its last backslash must be doubled or it would escape the
  // closing quote and swallow the next argument.
  const ArgumentCase cases[] = {
      {"none", {}},
      {"plain", {"/Silent", "file.txt"}},
      {"spaces", {"C:\\My Files\\a b.txt", "two words"}},
      {"empty", {"", "after empty"}},
      {"tab", {"a\tb"}},
      {"quotes", {"say \"hi\"", "\"", "a\"b"}},
      {"trailing backslash with space", {"C:\\my dir\\", "x"}},
      {"trailing backslashes without space", {"C:\\dir\\\\"}},
      {"backslashes before a quote", {"a\\\"b", "a\\\\\"b c"}},
      {"unc", {"\\\\server\\share\\file name"}},
      {"at sign", {"@@name"}},
  };
  TempFolder folder;
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunProcess(BuiltExecutable("echo_arguments"), c.arguments, folder.Path().string());
    EXPECT_EQ(WithoutFirstLine(result.standardOutput), Echoed(c.arguments));
    // The helper exits with its argument count, which catches arguments that were split or merged:
    // the "empty" case must give 2.
    EXPECT_EQ(result.exitCode, static_cast<int>(c.arguments.size()));
  }
}

TEST(ChildProcessWin32, RunsInTheFolderWithSeparateStreams) {
  TempFolder folder;
  // The program's own path needs quoting too: unquoted, its spaces would shift every argument.
  const std::filesystem::path spaced = folder.Path() / "a folder with spaces";
  std::filesystem::create_directory(spaced);
  const std::filesystem::path copy = spaced / "echo arguments.exe";
  std::filesystem::copy_file(BuiltExecutable("echo_arguments"), copy);

  const ProcessResult result = RunProcess(copy.string(), {"one", "two"}, spaced.string());
  // The first line is kept here because it proves which folder the child ran in. Exact matches on
  // both streams also show that neither leaked into the other.
  EXPECT_EQ(result.standardOutput, spaced.string() + "\n" + Echoed({"one", "two"}));
  EXPECT_EQ(result.standardError, "error stream");
  EXPECT_EQ(result.exitCode, 2);
}

TEST(ChildProcessWin32, MissingProgramIsReportedNotRun) {
  TempFolder folder;
  // Nothing creates absent.exe in the temporary folder, so the launch itself fails and must
  // surface as an exception, not as an exit code.
  EXPECT_THROW(RunProcess(folder.File("absent.exe"), {}, folder.Path().string()), std::runtime_error);
}

}  // namespace
}  // namespace testing_support
