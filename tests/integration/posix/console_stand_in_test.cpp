// Without /Silent the tool talks through message boxes; on Linux their stand-in is a line
// "Baleworth: <text>" on the console, help on standard output and failures on standard error.

#include <gtest/gtest.h>

#include "../tool_fixture.h"
#include "file_bytes.h"

namespace console_stand_in_test {

using namespace testing_support;

class ConsoleStandInTest : public ToolFixture {};

TEST_F(ConsoleStandInTest, HelpGoesToStandardOutputWithoutCrLf) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{}, {"/NoBackup"}}) {
    const ProcessResult result = Run(arguments);
    EXPECT_EQ(result.standardOutput, "Baleworth: " + Text(ReadAll(folder_.File("ReadMe.txt"))) + "\n");
    EXPECT_EQ(result.standardError, "");
  }
}

TEST_F(ConsoleStandInTest, FailureGoesToStandardErrorWithTheSystemText) {
  const ProcessResult result = Run({"missing.txt"});
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError.rfind("Baleworth: System Error.  Code: 2.\r\nNo such file or directory at ", 0), 0u)
      << result.standardError;
  EXPECT_TRUE(EndsWithAddress(result.standardError, "\n")) << result.standardError;
  EXPECT_FALSE(result.standardError.ends_with("\r\n"));
}

TEST_F(ConsoleStandInTest, SilentFailureCarriesTheSystemText) {
  const ProcessResult result = Run({"/Silent", "missing.txt"});
  EXPECT_EQ(result.standardError.rfind("System Error.  Code: 2.\r\nNo such file or directory at ", 0), 0u)
      << result.standardError;
}

}  // namespace console_stand_in_test
