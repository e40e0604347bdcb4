// Started without /Silent, the tool speaks only through real message boxes: the right icon,
// the right text, the whole box on a 1024 x 768 screen, and not a byte on the console. The
// probe reads each box off the screen and presses OK, as a user would. Runs under a display
// (scripts/with-xvfb in CI).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace testing_support {
namespace {

struct Rect {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;
};

struct Shown {
  std::string icon;
  Rect box;
  Rect ok;
  long screenWidth = 0;
  long screenHeight = 0;
  std::string text;
};

// The probe prints "icon: NAME", "box: L T R B", "ok: L T R B", "screen: W H", a line
// "text:", then the text exactly.
Shown Parse(const std::string& report) {
  Shown shown;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line) && line != "text:") {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "icon:") fields >> shown.icon;
    if (key == "box:") fields >> shown.box.left >> shown.box.top >> shown.box.right >> shown.box.bottom;
    if (key == "ok:") fields >> shown.ok.left >> shown.ok.top >> shown.ok.right >> shown.ok.bottom;
    if (key == "screen:") fields >> shown.screenWidth >> shown.screenHeight;
  }
  const auto textAt = report.find("\ntext:\n");
  if (textAt != std::string::npos) shown.text = report.substr(textAt + 7);
  return shown;
}

// The smallest screen the tool is used on: the whole box, its first line and its OK button
// must be on it.
constexpr long kScreenWidth = 1024;
constexpr long kScreenHeight = 768;

void ExpectFitsTheScreen(const Shown& shown) {
  const Rect& box = shown.box;
  EXPECT_LE(box.right - box.left, kScreenWidth);
  EXPECT_LE(box.bottom - box.top, kScreenHeight);
  EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= shown.screenWidth && box.bottom <= shown.screenHeight)
      << "box " << box.left << "," << box.top << " to " << box.right << "," << box.bottom << " on a screen of "
      << shown.screenWidth << " x " << shown.screenHeight;
  const Rect& ok = shown.ok;
  EXPECT_TRUE(ok.left >= box.left && ok.top >= box.top && ok.right <= box.right && ok.bottom <= box.bottom &&
              ok.right > ok.left && ok.bottom > ok.top)
      << "OK button " << ok.left << "," << ok.top << " to " << ok.right << "," << ok.bottom;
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
      {"help when started without a file",
       {},
       "information",
       [](const std::string& text) { return text == ReadMeText(); }},
      {"missing input file",
       {"absent.txt"},
       "error",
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
    ExpectFitsTheScreen(shown);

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
