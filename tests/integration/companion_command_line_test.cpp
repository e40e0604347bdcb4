// baleworth-lod reads its command line as POSIX and GNU tools do: options anywhere, "--" ends
// them, and a wrong command line is refused with one line and exit code 2 before anything is
// created or written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace companion_command_line_test {

using namespace testing_support;
namespace fs = std::filesystem;

// One row of the table at the end. Rows are filled by position, so a new field in the middle
// shifts the values in all of them; entries comes last and has a default, so a row that makes no
// new.lod can leave it out.
struct CommandLineCase {
  // Becomes the last part of the test's name, where googletest accepts only letters, digits and
  // underscores, and no two rows may share a name.
  const char* name;
  // What follows the program's name, the command included; the NoCommand row leaves it empty.
  std::vector<std::string> arguments;
  int exitCode;
  // The start of standard output, and standard error whole.
  std::string outputStart;
  // Compared whole, so an empty string asserts that the run printed nothing to standard error.
  std::string error;
  // Every file under the folder afterwards, besides the inputs and base.lod.
  std::vector<std::string> made;
  // The entries of new.lod afterwards, when it is made.
  std::vector<std::string> entries = {};
};

// Paths come back relative and with forward slashes, so "out/a.txt" in a row matches on Windows
// too. Folders themselves are not listed: one created but left empty would not show here.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(fs::relative(item.path(), folder).generic_string());
  }
  // Directory iteration has no specified order, so the names are sorted before they can be
  // compared.
  std::sort(files.begin(), files.end());
  return files;
}

// googletest builds a new fixture for each row, so a row starts from its own folder and never sees
// what another one made.
class CompanionCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  CompanionCommandLineTest() {
    WriteAll(folder_.File("a.txt"), ToBytes("alpha"));
    // This file has to exist for the DoubleDashEndsOptions row, which stores it by a name that
    // would otherwise be read as an option.
    WriteAll(folder_.File("--odd.txt"), ToBytes("a name like an option"));
    // The base archive is made by the tool itself and holds a.txt alone, which is why the extract
    // rows expect "1 entry extracted". The check is an EXPECT because googletest's ASSERT macros
    // return from the function and do not compile in a constructor.
    EXPECT_EQ(Lod({"add", "base.lod", "a.txt"}).exitCode, 0);
    // Taken after the add, as the bytes that each row must leave unchanged.
    base_ = ReadAll(folder_.File("base.lod"));
  }
  // Runs in the temporary folder, so the bare file names in the rows refer to the files written
  // there, and anything made by a relative name lands where FilesUnder looks.
  ProcessResult Lod(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, folder_.Path().string());
  }

  TempFolder folder_;
  Bytes base_;
};

TEST_P(CompanionCommandLineTest, RunsOrRefusesAsTheLineSays) {
  const CommandLineCase& c = GetParam();
  const ProcessResult result = Lod(c.arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
  // rfind with position 0 can match only at the very start, so this is a prefix test: 0 when the
  // output begins with outputStart, npos otherwise. An empty outputStart matches any output.
  EXPECT_EQ(result.standardOutput.rfind(c.outputStart, 0), 0u) << result.standardOutput;
  EXPECT_EQ(result.standardError, c.error);

  std::vector<std::string> expected{"--odd.txt", "a.txt", "base.lod"};
  expected.insert(expected.end(), c.made.begin(), c.made.end());
  // FilesUnder returns sorted names, so the merged list is sorted the same way and a row may give
  // its made files in any order. With made {"new.lod"} the list is --odd.txt, a.txt, base.lod,
  // new.lod.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesUnder(folder_.Path()), expected);
  // Holds for rows that succeed as well: those that name base.lod only read it or are refused.
  EXPECT_EQ(ReadAll(folder_.File("base.lod")), base_) << "base.lod changed";
  // An empty list skips the parsing, since most rows leave no new.lod to open.
  if (!c.entries.empty()) {
    std::vector<std::string> names;
    for (const ParsedEntry& entry : ParseArchiveFile(folder_.File("new.lod")).entries) names.push_back(entry.name);
    EXPECT_EQ(names, c.entries);
  }
}

// The rows using this add one file to a new.lod that does not exist yet, hence 1 new and 0
// replaced. The --verbose row expects it after the line for the entry.
const std::string kStoredOne = "1 file stored: 1 new, 0 replaced (0 backed up), 0 failed\n";

// Refused rows expect exit code 2 and an empty made list, so the file comparison also shows that
// nothing was written. Help given among operands wins over the command: "add new.lod a.txt -h"
// exits with 0 and makes no new.lod. Options are not counted as operands, so "add --no-backup
// new.lod" is reported as 1 operand.
INSTANTIATE_TEST_SUITE_P(
    Lines, CompanionCommandLineTest,
    ::testing::Values(
        CommandLineCase{"OptionBeforeTheArchive",
                        {"add", "--no-backup", "new.lod", "a.txt"},
                        0,
                        kStoredOne,
                        "",
                        {"new.lod"},
                        {"a.txt"}},
        CommandLineCase{"OptionBetweenOperands",
                        {"add", "new.lod", "--no-backup", "a.txt"},
                        0,
                        kStoredOne,
                        "",
                        {"new.lod"},
                        {"a.txt"}},
        CommandLineCase{"OptionAfterOperands",
                        {"add", "new.lod", "a.txt", "--verbose"},
                        0,
                        "new       a.txt\n" + kStoredOne,
                        "",
                        {"new.lod"},
                        {"a.txt"}},
        CommandLineCase{
            "RawAfterTheOperands", {"add", "new.lod", "a.txt", "--raw"}, 0, kStoredOne, "", {"new.lod"}, {"a.txt"}},
        CommandLineCase{"PngLeavesOtherEntriesAsTheirBytes",
                        {"extract", "--png", "--into", "out", "base.lod"},
                        0,
                        "1 entry extracted",
                        "",
                        {"out/a.txt"}},
        CommandLineCase{"PngIsExtractsOwn",
                        {"add", "--png", "new.lod", "a.txt"},
                        2,
                        "",
                        "baleworth-lod add: unknown option \"--png\"; see \"baleworth-lod add --help\"\n",
                        {}},
        CommandLineCase{"RawIsAddsOwn",
                        {"extract", "--raw", "base.lod"},
                        2,
                        "",
                        "baleworth-lod extract: unknown option \"--raw\"; see \"baleworth-lod extract --help\"\n",
                        {}},
        CommandLineCase{"DoubleDashEndsOptions",
                        {"add", "new.lod", "--", "--odd.txt"},
                        0,
                        kStoredOne,
                        "",
                        {"new.lod"},
                        {"--odd.txt"}},
        CommandLineCase{
            "ValueAfterTheOption", {"extract", "--into", "out", "base.lod"}, 0, "1 entry extracted", "", {"out/a.txt"}},
        CommandLineCase{"ValueJoinedByEquals",
                        {"extract", "base.lod", "a.txt", "--into=out"},
                        0,
                        "1 entry extracted",
                        "",
                        {"out/a.txt"}},
        CommandLineCase{"WaitAnywhere", {"list", "base.lod", "--wait", "0"}, 0, "Name", "", {}},
        CommandLineCase{"UnknownOption",
                        {"add", "--bogus", "new.lod", "a.txt"},
                        2,
                        "",
                        "baleworth-lod add: unknown option \"--bogus\"; see \"baleworth-lod add --help\"\n",
                        {}},
        CommandLineCase{"OptionOfAnotherCommand",
                        {"remove", "--json", "base.lod", "a.txt"},
                        2,
                        "",
                        "baleworth-lod remove: unknown option \"--json\"; see \"baleworth-lod remove --help\"\n",
                        {}},
        CommandLineCase{"UnknownCommand",
                        {"lst", "base.lod"},
                        2,
                        "",
                        "baleworth-lod: unknown command \"lst\"; see \"baleworth-lod --help\"\n",
                        {}},
        CommandLineCase{
            "OptionBeforeTheCommand",
            {"--no-backup", "add", "new.lod", "a.txt"},
            2,
            "",
            "baleworth-lod: unknown option \"--no-backup\" before the command; see \"baleworth-lod --help\"\n",
            {}},
        CommandLineCase{"NoCommand", {}, 2, "", "baleworth-lod: no command given; see \"baleworth-lod --help\"\n", {}},
        CommandLineCase{"NothingToAdd",
                        {"add", "--no-backup", "new.lod"},
                        2,
                        "",
                        "baleworth-lod add: takes an archive and at least one file or folder, not 1 operand; see "
                        "\"baleworth-lod add --help\"\n",
                        {}},
        CommandLineCase{"TooManyOperands",
                        {"check", "base.lod", "a.txt"},
                        2,
                        "",
                        "baleworth-lod check: takes one archive, not 2 operands; see \"baleworth-lod check --help\"\n",
                        {}},
        CommandLineCase{"MissingValue",
                        {"extract", "base.lod", "--into"},
                        2,
                        "",
                        "baleworth-lod extract: --into needs a value; see \"baleworth-lod extract --help\"\n",
                        {}},
        CommandLineCase{"BadWait",
                        {"compact", "--wait", "soon", "base.lod"},
                        2,
                        "",
                        "baleworth-lod compact: --wait takes a number of seconds from 0 to 86400, not \"soon\"; see "
                        "\"baleworth-lod compact --help\"\n",
                        {}},
        CommandLineCase{"CommandHelp", {"list", "--help"}, 0, "Usage: baleworth-lod list ", "", {}},
        CommandLineCase{
            "CommandHelpAmongOperands", {"add", "new.lod", "a.txt", "-h"}, 0, "Usage: baleworth-lod add ", "", {}},
        CommandLineCase{"HelpBeforeTheCommand", {"--help", "remove"}, 0, "Usage: baleworth-lod remove ", "", {}},
        CommandLineCase{"Help", {"--help"}, 0, "Usage: baleworth-lod COMMAND", "", {}},
        CommandLineCase{"Version", {"--version"}, 0, "baleworth-lod ", "", {}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// The version is the build's, one line: "baleworth-lod MAJOR.MINOR.PATCH".
TEST(CompanionVersionTest, IsOneLineWithTheProjectVersion) {
  const TempFolder folder;
  const ProcessResult result = RunProcess(BuiltExecutable("baleworth-lod"), {"--version"}, folder.Path().string());
  // regex_match must cover the whole output, so a second line or a suffix after the third number
  // fails, while "baleworth-lod 1.10.0" and a line break passes. The Version row above checks only
  // how the line starts.
  EXPECT_TRUE(std::regex_match(result.standardOutput, std::regex("baleworth-lod [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << result.standardOutput;
}

}  // namespace companion_command_line_test
