// The archive and the tool's folder come from the path the tool was started by, not from the
// file a symbolic link leads to: a link "h3sprite" to the tool works on "h3sprite.lod" beside
// the link, however the link was found.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tool_fixture.h"
#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"

namespace started_path_test {

using namespace testing_support;
namespace fs = std::filesystem;

// One way of reaching the tool through a link: where the link lies and what kind of path the shell
// or the test starts it by.
struct StartCase {
  std::string name;
  std::string linkFolder;  // relative to the tool's folder; empty: beside the tool
  enum class How { FullPath, RelativePath, PathLookup } how;
};

// GoogleTest finds this overload by the argument's namespace and shows the case name in its
// reports.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartedPathTest : public ToolFixture, public ::testing::WithParamInterface<StartCase> {
 protected:
  // The link to the tool, made as the case asks; returns its full path.
  fs::path MakeLink() const {
    const fs::path folder = folder_.Path() / GetParam().linkFolder;
    fs::create_directories(folder);
    // The link holds a path relative to its own folder, for instance "../h3bitmap" from "links".
    // Its name differs from the tool's, so the archive's name tells which of the two was used.
    fs::create_symlink(fs::relative(Tool(), folder), folder / "h3sprite");
    return folder / "h3sprite";
  }

  // In the two shell cases, sh takes the first operand after the script as $0, here the link's
  // folder, and passes the others on as "$@" without splitting them. The exec makes the tool take
  // the shell's place, so the exit code is the tool's own.
  ProcessResult StartThrough(const fs::path& link, const std::vector<std::string>& arguments) const {
    switch (GetParam().how) {
      case StartCase::How::RelativePath: {
        std::vector<std::string> all = {"-c", "cd \"$0\" && exec ./h3sprite \"$@\"", link.parent_path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProcess("/bin/sh", all, WorkFolder());
      }
      case StartCase::How::PathLookup: {
        // The tool is started by the bare name "h3sprite", with no folder in it. The link's folder
        // stands first in PATH, ahead of any other program of that name.
        std::vector<std::string> all = {"-c", "PATH=\"$0:$PATH\" exec h3sprite \"$@\"", link.parent_path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProcess("/bin/sh", all, WorkFolder());
      }
      case StartCase::How::FullPath: break;
    }
    return RunProcess(link.string(), arguments, WorkFolder());
  }
};

TEST_P(StartedPathTest, TheLinksNameAndFolderNameTheArchive) {
  const fs::path link = MakeLink();
  // A full path, because the RelativePath case changes to the link's folder before the tool starts
  // and a relative input would be looked for there.
  const std::string input = (fs::path(WorkFolder()) / "a.txt").string();
  WriteAll(input, ToBytes("stored through the link"));

  const ProcessResult result = StartThrough(link, {"/Silent", input});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  const fs::path archive = link.parent_path() / "h3sprite.lod";
  ASSERT_TRUE(fs::is_regular_file(archive));
  const ParsedArchive parsed = ParseArchiveFile(archive.string());
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(Text(EntryData(parsed, parsed.entries[0])), "stored through the link");
  // When the link lies beside the tool, both archives would be in one folder, and only the name
  // tells them apart.
  EXPECT_FALSE(fs::exists(Archive())) << "named after the link's target";
}

TEST_P(StartedPathTest, TheHelpTextIsTheOneBesideTheLink) {
  const fs::path link = MakeLink();
  // With the link in "links", the tool's folder keeps the ReadMe it was installed with, so the
  // output shows which folder was read. With the link beside the tool, this replaces the installed
  // text.
  WriteAll((link.parent_path() / "ReadMe.txt").string(), ToBytes("help beside the link"));

  const ProcessResult result = StartThrough(link, {"/Silent"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "help beside the link\r\n");
}

INSTANTIATE_TEST_SUITE_P(Starts, StartedPathTest,
                         ::testing::Values(StartCase{"LinkBesideTheTool", "", StartCase::How::FullPath},
                                           StartCase{"LinkInAnotherFolder", "links", StartCase::How::FullPath},
                                           StartCase{"RelativePath", "links", StartCase::How::RelativePath},
                                           StartCase{"PathLookup", "links", StartCase::How::PathLookup}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace started_path_test
