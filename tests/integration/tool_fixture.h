#pragma once
// A copy of the tool installed in a fresh folder under the name "h3bitmap", as a user sets it
// up, and runs of it from a separate working folder so that the archive's place can only come
// from the executable's own path.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace testing_support {

inline constexpr std::size_t kEmptyArchiveBytes = 320092;

// "<message> at <address>" as the tool reports failures: upper-case hex, no prefix, no
// leading zeros, and never a null address.
inline bool EndsWithAddress(const std::string& text, const std::string& ending = "\r\n") {
  static const std::regex address(" at [1-9A-F][0-9A-F]*$");
  if (text.size() < ending.size() || text.compare(text.size() - ending.size(), ending.size(), ending) != 0) {
    return false;
  }
  return std::regex_search(text.substr(0, text.size() - ending.size()), address);
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ToolFixture : public ::testing::Test {
 protected:
  ToolFixture() : tool_(InstallTool(folder_, "h3bitmap")) { std::filesystem::create_directory(WorkFolder()); }

  std::string Tool() const { return tool_; }
  std::string Archive() const { return std::filesystem::path(tool_).replace_extension(".lod").string(); }
  std::string WorkFolder() const { return folder_.File("work"); }
  // A file in the working folder, where relative inputs are found.
  std::string WorkFile(const std::string& name) const { return (std::filesystem::path(WorkFolder()) / name).string(); }
  std::string PutInput(const std::string& name, const Bytes& bytes) const {
    WriteAll(WorkFile(name), bytes);
    return name;
  }

  // Every run ends with exit code 0, whatever happened.
  ProcessResult Run(const std::vector<std::string>& arguments) const {
    ProcessResult result = RunProcess(tool_, arguments, WorkFolder());
    EXPECT_EQ(result.exitCode, 0) << "stderr: " << result.standardError;
    return result;
  }
  // A silent run that must succeed without a word.
  void Store(const std::string& input) const {
    const ProcessResult result = Run({"/Silent", input});
    EXPECT_EQ(result.standardError, "") << input;
    EXPECT_EQ(result.standardOutput, "") << input;
  }

  ParsedArchive ReadArchive() const { return ParseArchiveFile(Archive()); }

  TempFolder folder_;

 private:
  std::string tool_;
};

}  // namespace testing_support
