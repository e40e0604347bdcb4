#include <gtest/gtest.h>

#include <filesystem>

#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace {

using namespace testing_support;

TEST(ToolHelpTest, NoArgumentsShowsTheReadMeAndCreatesNoArchive) {
  TempFolder folder;
  const std::string tool = InstallTool(folder, "h3bitmap");
  const ProcessResult result = RunProcess(tool, {"/Silent"}, folder.Path().string());
  const Bytes readMe = ReadAll(folder.File("ReadMe.txt"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, std::string(readMe.begin(), readMe.end()) + "\r\n");
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(std::filesystem::exists(folder.File("h3bitmap.lod")));
}

}  // namespace
