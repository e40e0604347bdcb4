// A write that the system refuses part way, as on a full disk: the companion tool's report
// names the backup or the extracted file it was writing, and nothing is left at that name.
// The shell's file-size limit makes the write fail (SIGXFSZ ignored) with "File too large".

#include <gtest/gtest.h>

#include <filesystem>

#include "../tool_fixture.h"

namespace write_failure_paths_test {

using namespace testing_support;
namespace fs = std::filesystem;

class WriteFailurePathsTest : public ToolFixture {
 protected:
  WriteFailurePathsTest() { Store(PutInput("big.bin", RandomBytes(200000, 5))); }

  // Files limited to 20 blocks of 512 or 1024 bytes, whichever the shell counts in.
  ProcessResult LodWithSmallFiles(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all{"-c", "ulimit -f 20 && trap '' XFSZ && exec \"$0\" \"$@\"",
                                 BuiltExecutable("baleworth-lod")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProcess("/bin/sh", all, WorkFolder());
  }
};

TEST_F(WriteFailurePathsTest, TheReportNamesTheFileThatCouldNotBeWritten) {
  const ProcessResult removal = LodWithSmallFiles({"remove", Archive(), "big.bin"});
  EXPECT_EQ(removal.exitCode, 1);
  const std::string backup = Archive() + " Backup/big.bin";
  EXPECT_NE(removal.standardError.find("big.bin: not removed, its backup could not be made: \"" + backup +
                                       "\": the file would be larger than the system allows\n"),
            std::string::npos)
      << removal.standardError;
  EXPECT_NE(FindParsed(ReadArchive(), "big.bin"), nullptr);
  EXPECT_TRUE(fs::is_empty(Archive() + " Backup"));

  const ProcessResult extraction = LodWithSmallFiles({"extract", Archive(), "--into", "out"});
  EXPECT_EQ(extraction.exitCode, 1);
  EXPECT_NE(
      extraction.standardError.find("big.bin: \"out/big.bin\": the file would be larger than the system allows\n"),
      std::string::npos)
      << extraction.standardError;
  EXPECT_TRUE(fs::is_empty(WorkFile("out")));
}

}  // namespace write_failure_paths_test
