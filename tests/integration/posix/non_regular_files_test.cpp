// Pipes, devices and the kernel's generated files, as the input or in the archive's place:
// each run reports that it cannot work on them and returns, never waits on a FIFO and never
// stores an empty entry. The process runner ends a child that hangs, so a hang fails the test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "../tool_fixture.h"
#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "tool_location.h"

namespace non_regular_files_test {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string kRefusal = "Operation not supported";

void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path; }

class NonRegularFileTest : public ToolFixture {};

struct InputCase {
  std::string name;
  std::string path;  // empty: a FIFO in the working folder
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class NonRegularInputTest : public NonRegularFileTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(NonRegularInputTest, IsReportedAndNothingIsStored) {
  std::string input = GetParam().path;
  if (input.empty()) {
    input = WorkFile("fifo");
    MakeFifo(input);
  }
  const ProcessResult result = Run({"/Silent", input});
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_TRUE(std::regex_match(result.standardError,
                               std::regex("System Error\\.  Code: [0-9]+\\.\r\n" + kRefusal + " at [0-9A-F]+\r\n")))
      << result.standardError;
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(archive.count, 0);
  EXPECT_EQ(archive.file.size(), kEmptyArchiveBytes);
}

INSTANTIATE_TEST_SUITE_P(Inputs, NonRegularInputTest,
                         ::testing::Values(InputCase{"Fifo", ""}, InputCase{"DevZero", "/dev/zero"},
                                           InputCase{"ProcSelfStatus", "/proc/self/status"}),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST_F(NonRegularFileTest, AFifoInTheArchivesPlaceIsReportedAndLeftAlone) {
  MakeFifo(Archive());
  PutInput("a.txt", ToBytes("a"));
  const ProcessResult result = Run({"/Silent", "a.txt"});
  EXPECT_EQ(result.standardOutput, "");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(result.standardError, match,
                               std::regex("Cannot open file \"(.+)\"\\. " + kRefusal + " at [0-9A-F]+\r\n")))
      << result.standardError;
  const fs::path reported = match[1].str();
  EXPECT_EQ(reported.filename(), "h3bitmap.lod");
  EXPECT_TRUE(fs::equivalent(reported.parent_path(), folder_.Path())) << reported;
  EXPECT_TRUE(fs::is_fifo(Archive()));
}

TEST_F(NonRegularFileTest, ListingAFifoFailsWithAMessage) {
  MakeFifo(WorkFile("pipe.lod"));
  const ProcessResult result = RunProcess(BuiltExecutable("baleworth-lod"), {"list", "pipe.lod"}, WorkFolder());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "baleworth-lod list: Cannot open file \"pipe.lod\". " + kRefusal + "\n")
      << result.standardError;
}

}  // namespace non_regular_files_test
