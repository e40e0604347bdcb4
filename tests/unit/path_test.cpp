/*
 * Checks the functions that split a path into folder, file name and extension, and the helpers for
 * finding and removing delimiters. The larger tables run as parameterised tests, where one body
 * checks a whole row, so a new case needs only a new row. Backslash and slash are expected to
 * delimit on every platform, while the colon has separate expectations for Windows and elsewhere.
 * Paths are treated purely as text: none of the files named here has to exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/path.h"

namespace path_test {

using support::IsSlashAt;
using support::LastDelimiter;
using support::PathExt;
using support::PathFileName;
using support::PathFolder;
using support::ReplacePathExt;
using support::StripTrailingSlash;

// One path and its two expected halves. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores and must be unique within the table.
struct SplitCase {
  const char* name;
  std::string path;
  std::string folder;
  std::string fileName;
};

class PathSplitTest : public testing::TestWithParam<SplitCase> {};

// The delimiter itself stays at the end of the folder, which is what lets the halves be joined
// again without adding anything.
TEST_P(PathSplitTest, FolderAndFileNameSplitAtTheLastDelimiter) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(PathFolder(c.path), c.folder);
  EXPECT_EQ(PathFileName(c.path), c.fileName);
  // The two halves always make up the whole path again.
  EXPECT_EQ(PathFolder(c.path) + PathFileName(c.path), c.path);
}

// The rows with mixed delimiters show that the later one decides, whichever kind it is: "a/b\\c.d"
// splits after the backslash.
INSTANTIATE_TEST_SUITE_P(Paths, PathSplitTest,
                         testing::Values(SplitCase{"DriveAndFolder", "C:\\Games\\a.lod", "C:\\Games\\", "a.lod"},
                                         SplitCase{"NameAlone", "a.lod", "", "a.lod"},
                                         SplitCase{"TwoFolders", "C:\\a\\b.txt", "C:\\a\\", "b.txt"},
                                         SplitCase{"ForwardSlash", "dir/b.txt", "dir/", "b.txt"},
                                         SplitCase{"FolderAlone", "C:\\Games\\", "C:\\Games\\", ""},
                                         SplitCase{"BackslashLast", "a/b\\c.d", "a/b\\", "c.d"},
                                         SplitCase{"SlashLast", "a\\b/c.d", "a\\b/", "c.d"},
                                         SplitCase{"Empty", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExtCase {
  const char* name;
  std::string path;
  std::string ext;
  std::string replaced;  // with ".pcx"
};

class PathExtTest : public testing::TestWithParam<ExtCase> {};

// The extension includes its dot. In "dir.d\\file" the last dot comes before the last delimiter,
// so there is no extension and ".pcx" is appended. "a." has the extension ".", so its dot is
// replaced and not doubled.
TEST_P(PathExtTest, ExtensionIsFromTheLastDotAfterTheLastDelimiter) {
  const ExtCase& c = GetParam();
  EXPECT_EQ(PathExt(c.path), c.ext);
  EXPECT_EQ(ReplacePathExt(c.path, ".pcx"), c.replaced);
}

// A name that consists only of a dot and letters, such as ".cfg", counts wholly as extension, so
// replacing it leaves nothing but the new one.
INSTANTIATE_TEST_SUITE_P(Paths, PathExtTest,
                         testing::Values(ExtCase{"TwoDots", "x.tar.gz", ".gz", "x.tar.pcx"},
                                         ExtCase{"DotInABackslashFolder", "dir.d\\file", "", "dir.d\\file.pcx"},
                                         ExtCase{"DotInASlashFolder", "dir.d/file", "", "dir.d/file.pcx"},
                                         ExtCase{"TrailingDot", "a.", ".", "a.pcx"},
                                         ExtCase{"LeadingDot", ".cfg", ".cfg", ".pcx"},
                                         ExtCase{"NoDot", "archive", "", "archive.pcx"},
                                         ExtCase{"UpperCase", "A.BMP", ".BMP", "A.pcx"},
                                         ExtCase{"LowerCase", "a.bmp", ".bmp", "a.pcx"},
                                         ExtCase{"OneLetterAfterADottedFolder", "dir.d\\a", "", "dir.d\\a.pcx"},
                                         ExtCase{"DotsInFolderAndName", "C:\\x.y\\a.b", ".b", "C:\\x.y\\a.pcx"},
                                         ExtCase{"Empty", "", "", ".pcx"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A colon ends a drive name on Windows; elsewhere it is a character of the name like any other.
struct Split {
  std::string folder;
  std::string fileName;
  std::string ext;
};

// The same path with the expected split for each platform; a run uses only the one it was built
// for.
struct ColonCase {
  const char* name;
  std::string path;
  Split windows;
  Split posix;
};

// GoogleTest finds this by its name and the argument's type, and prints the path for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const ColonCase& c, std::ostream* out) { *out << c.path; }

class PathColonTest : public testing::TestWithParam<ColonCase> {};

TEST_P(PathColonTest, SplitsAtAColonOnlyOnWindows) {
#ifdef _WIN32
  const Split& expected = GetParam().windows;
#else
  const Split& expected = GetParam().posix;
#endif
  const std::string& path = GetParam().path;
  EXPECT_EQ(PathFolder(path), expected.folder);
  EXPECT_EQ(PathFileName(path), expected.fileName);
  EXPECT_EQ(PathExt(path), expected.ext);
  // The expected result is the path without its extension plus the new one. "C.d:file" becomes
  // "C.d:file.pcx" on Windows, where the dot belongs to the drive part, and "C.pcx" elsewhere,
  // where ".d:file" is the extension.
  EXPECT_EQ(ReplacePathExt(path, ".pcx"), path.substr(0, path.size() - expected.ext.size()) + ".pcx");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathColonTest,
    testing::Values(
        ColonCase{"DriveLetter", "C:a.lod", {"C:", "a.lod", ".lod"}, {"", "C:a.lod", ".lod"}},
        ColonCase{"LowerCaseDriveLetter", "a:readme.txt", {"a:", "readme.txt", ".txt"}, {"", "a:readme.txt", ".txt"}},
        ColonCase{"ColonAfterAFolder",
                  "in/notes:readme.txt",
                  {"in/notes:", "readme.txt", ".txt"},
                  {"in/", "notes:readme.txt", ".txt"}},
        ColonCase{"DotBeforeTheColon", "C.d:file", {"C.d:", "file", ""}, {"", "C.d:file", ".d:file"}},
        ColonCase{"DriveAlone", "C:", {"C:", "", ""}, {"", "C:", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplacePathExtTest, TakesAnyExtensionIncludingNone) {
  EXPECT_EQ(ReplacePathExt("C:\\Games\\tool.exe", ".lod"), "C:\\Games\\tool.lod");
  // An empty replacement removes the extension together with its dot, and a path without one comes
  // back unchanged.
  EXPECT_EQ(ReplacePathExt("a.bmp", ""), "a");
  EXPECT_EQ(ReplacePathExt("a", ""), "a");
}

// The second argument is a set of characters, not a string to search for. In "C:\\a/b" the slash
// is the fifth character, so the result is 5. Counting from one leaves 0 free to mean that none
// was found.
TEST(LastDelimiterTest, GivesTheOneBasedPositionOfTheLastMatchOrZero) {
  EXPECT_EQ(LastDelimiter("C:\\a/b", "\\/:"), 5u);
  EXPECT_EQ(LastDelimiter("C:\\ab", "\\/:"), 3u);
  EXPECT_EQ(LastDelimiter("C:ab", "\\/:"), 2u);
  EXPECT_EQ(LastDelimiter("\\ab", "\\/:"), 1u);
  EXPECT_EQ(LastDelimiter("ab", "\\/:"), 0u);
  EXPECT_EQ(LastDelimiter("", "\\/:"), 0u);
  EXPECT_EQ(LastDelimiter("a.b\\c", "."), 2u);
}

TEST(IsSlashAtTest, OnlyBackslashAndSlashCountAndPositionsOutsideThePathDoNot) {
  const std::string path = "C:\\a/b";
  const bool expected[] = {false, false, false, true, false, true, false};  // positions 0..6
  // Positions count from one, as in LastDelimiter, so 0 is already outside. The path has six
  // characters, with the backslash at 3 and the slash at 5. The loop runs to 7, one past the end,
  // where the table has no element and false is expected.
  for (std::size_t i = 0; i <= path.size() + 1; ++i) {
    EXPECT_EQ(IsSlashAt(path, i), i < std::size(expected) && expected[i]) << "position " << i;
  }
  EXPECT_FALSE(IsSlashAt("", 0));
  EXPECT_FALSE(IsSlashAt("", 1));
}

// Of two trailing slashes one remains, and a path that is only a slash becomes empty. A drive's
// root loses its slash like any other path, so "C:\\" turns into "C:", which no longer names the
// root on Windows.
TEST(StripTrailingSlashTest, DropsOneTrailingSlashOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Games\\", "C:\\Games"},
      {"dir/", "dir"},
      {"dir\\\\", "dir\\"},
      {"C:", "C:"},
      {"C:\\", "C:"},
      {"name", "name"},
      {"", ""},
      {"\\", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(StripTrailingSlash(path), expected) << path;
}

}  // namespace path_test
