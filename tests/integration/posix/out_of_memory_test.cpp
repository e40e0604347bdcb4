// An input too large for the memory the process may have: the allocation of its buffer fails
// and is reported like any other failure. The limit comes from the shell's ulimit.

#include <gtest/gtest.h>

#include <filesystem>

#include "../tool_fixture.h"
#include "archive_reader.h"
#include "sanitizers.h"

namespace out_of_memory_test {

using namespace testing_support;

class OutOfMemoryTest : public ToolFixture {};

TEST_F(OutOfMemoryTest, ABufferThatCannotBeAllocatedIsReported) {
  if (testing_support::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit allows";
  }
  // Sparse: 300 MB that take no room on disk. 200 MB of address space start the tool easily
  // but cannot hold the file.
  const std::string input = WorkFile("huge.bin");
  { WriteAll(input, Bytes{}); }
  std::filesystem::resize_file(input, 300u * 1024 * 1024);

  const ProcessResult result =
      RunProcess("/bin/sh", {"-c", "ulimit -v 204800 && exec \"$0\" /Silent huge.bin", Tool()}, WorkFolder());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError.rfind("Out of memory at ", 0), 0u) << result.standardError;
  EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  EXPECT_EQ(archive.count, 0);
}

}  // namespace out_of_memory_test
