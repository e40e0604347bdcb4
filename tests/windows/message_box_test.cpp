// Started without /Silent, the tool speaks only through real message boxes: the right icon,
// the right text, and not a byte on the console. The probe reads each box off the screen and
// presses OK, as a user would. Runs under a display (scripts/with-xvfb in CI).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace testing_support {
namespace {

struct Shown {
  std::string icon;
  std::string text;
};

// The probe prints "icon: NAME", a line "text:", then the text exactly.
Shown Parse(const std::string& report) {
  const std::string iconTag = "icon: ";
  const std::string textTag = "\ntext:\n";
  const auto textAt = report.find(textTag);
  if (report.rfind(iconTag, 0) != 0 || textAt == std::string::npos) return {};
  return {report.substr(iconTag.size(), textAt - iconTag.size()), report.substr(textAt + textTag.size())};
}

std::string ReadMeText() {
  const Bytes bytes = ReadAll((std::filesystem::path(BinaryDir()) / "ReadMe.txt").string());
  return std::string(bytes.begin(), bytes.end());
}

TEST(MessageBoxes, DisplayIsAvailable) {
  // Without a display no box can appear and every case below would fail obscurely.
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display != nullptr && *display != '\0') << "run under scripts/with-xvfb";
}

TEST(MessageBoxes, ToolReportsThroughBoxesOnly) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* icon;
    bool (*textFits)(const std::string&);
  } cases[] = {
      {"help when started without a file", {}, "information",
       [](const std::string& text) { return text == ReadMeText(); }},
      {"missing input file", {"absent.txt"}, "error",
       [](const std::string& text) {
         return text.rfind("System Error.  Code: 2.", 0) == 0 && text.find(" at ") != std::string::npos;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string tool = InstallTool(folder, "h3bitmap");
    ChildProcess running(tool, c.arguments, folder.Path().string());
    const ProcessResult probe =
        RunProcess(BuiltExecutable("message_box_probe"), {"Baleworth", "20000"}, folder.Path().string());
    ASSERT_EQ(probe.exitCode, 0) << probe.standardError;

    const Shown shown = Parse(probe.standardOutput);
    EXPECT_EQ(shown.icon, c.icon) << probe.standardError;
    EXPECT_TRUE(c.textFits(shown.text)) << shown.text;

    const ProcessResult result = running.Wait();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
  }
}

TEST(MessageBoxes, SilentShowsNoBox) {
  TempFolder folder;
  const std::string tool = InstallTool(folder, "h3bitmap");
  ChildProcess running(tool, {"/Silent", "absent.txt"}, folder.Path().string());
  // A box would be closed by the probe, which then reports success: that is the failure.
  const ProcessResult probe =
      RunProcess(BuiltExecutable("message_box_probe"), {"Baleworth", "3000"}, folder.Path().string());
  EXPECT_EQ(probe.exitCode, 1) << probe.standardOutput;
  const ProcessResult result = running.Wait();
  EXPECT_EQ(result.standardError.rfind("System Error.  Code: 2.", 0), 0u) << result.standardError;
}

}  // namespace
}  // namespace testing_support
