/*
 * Feeds argument lists to the command-line parser and file names to the route chooser, and
 * compares what they return with fixed expectations. The two tests are independent, share no state
 * and create no files.
 */
#include <gtest/gtest.h>

#include "app/routes.h"
#include "app/settings.h"

namespace settings_test {

// One argument list and the settings expected from it. An empty input means that no argument was
// taken as the input path.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  bool silent;
  bool noBackup;
  bool overwriteBackup;
  std::string input;
};

class ParseArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArgumentsTest, ReadsSwitchesAndTheFirstInput) {
  const ArgumentsCase& c = GetParam();
  const app::TRunSettings settings = app::ParseArguments(c.arguments);
  EXPECT_EQ(settings.Silent, c.silent);
  EXPECT_EQ(settings.NoBackup, c.noBackup);
  EXPECT_EQ(settings.OverwriteBackup, c.overwriteBackup);
  EXPECT_EQ(settings.InputPath, c.input);
}

// Switches may stand before or after the input and ignore letter case, and the first argument that
// is no switch becomes the input. "/Silent:" is therefore taken as a path, which leaves "-Silent"
// after it without effect. After an empty argument neither "/Silent" nor "a.txt" counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    ::testing::Values(ArgumentsCase{"None", {}, false, false, false, ""},
                      ArgumentsCase{"SwitchesOnly", {"/Silent", "/NoBackup"}, true, true, false, ""},
                      ArgumentsCase{"TwoInputs", {"a.txt", "b.txt"}, false, false, false, "a.txt"},
                      ArgumentsCase{"SwitchesAroundTheInputInAnyCase",
                                    {"/nobackup", "a.txt", "/SILENT", "/overwritebackup"},
                                    true,
                                    true,
                                    true,
                                    "a.txt"},
                      // Only the whole argument counts as a switch.
                      ArgumentsCase{"SwitchLookalikes", {"/Silent:", "-Silent"}, false, false, false, "/Silent:"},
                      ArgumentsCase{"DashBeforeASwitch", {"-Silent", "/Silent"}, true, false, false, "-Silent"},
                      // An empty argument ends the list.
                      ArgumentsCase{
                          "EmptyArgumentEndsTheList", {"/NoBackup", "", "/Silent", "a.txt"}, false, true, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the text after the last dot of the file name decides, so "pic.bmp.txt" is Raw. A dot in a
// folder name doesn't count, and a name without an extension falls to Raw as well.
TEST(ChooseRouteTest, RoutesByExtensionIgnoringAsciiCase) {
  EXPECT_EQ(app::ChooseRoute("pic.bmp"), app::Route::Picture);
  EXPECT_EQ(app::ChooseRoute("C:\\x\\PIC.PcX"), app::Route::Picture);
  EXPECT_EQ(app::ChooseRoute("house.OBJ"), app::Route::Object);
  EXPECT_EQ(app::ChooseRoute("pic.bmp.txt"), app::Route::Raw);
  EXPECT_EQ(app::ChooseRoute("README"), app::Route::Raw);
  EXPECT_EQ(app::ChooseRoute("dir.bmp\\file"), app::Route::Raw);
}

}  // namespace settings_test
