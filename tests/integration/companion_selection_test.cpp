// What baleworth-lod's operands select: folders and, where the shell leaves them, wildcards for
// add; entry patterns and a picture's BMP name for list, extract and remove.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive_reader.h"
#include "bmp_file_builder.h"
#include "file_bytes.h"
#include "os/os.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace companion_selection_test {

using namespace testing_support;
namespace fs = std::filesystem;

// A path as the tool shows it: with the system's own separator.
std::string Shown(std::string path) {
  // On POSIX this changes nothing; on Windows "mod/A.txt" becomes "mod\A.txt".
  std::replace(path.begin(), path.end(), '/', static_cast<char>(fs::path::preferred_separator));
  return path;
}

class CompanionSelectionTest : public ::testing::Test {
 protected:
  // b.txt is written before A.txt, so a listing in order of creation would not pass for a sorted
  // one. deeper/c.txt is there to be found only by a recursive run.
  CompanionSelectionTest() {
    fs::create_directories(folder_.Path() / "mod" / "deeper");
    WriteAll(folder_.File("mod/b.txt"), ToBytes("bee"));
    WriteAll(folder_.File("mod/A.txt"), ToBytes("ay"));
    WriteAll(folder_.File("mod/deeper/c.txt"), ToBytes("see"));
  }
  ProcessResult Lod(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, folder_.Path().string());
  }
  // Reads the archive with the tests' own parser rather than the tool's list command, and keeps
  // the order of the archive's directory.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const ParsedEntry& entry : ParseArchiveFile(folder_.File("h3.lod")).entries) names.push_back(entry.name);
    return names;
  }
  // Stores one small file per name in a single run. The content repeats the name, so a test can
  // tell which entry a file came from.
  void StoreNamed(const std::vector<std::string>& names) {
    std::vector<std::string> arguments{"add", "h3.lod"};
    for (const std::string& name : names) {
      WriteAll(folder_.File(name), ToBytes("content of " + name));
      arguments.push_back(name);
    }
    // On failure this leaves only StoreNamed, not the calling test, and the input files stay in
    // the folder.
    ASSERT_EQ(Lod(arguments).exitCode, 0);
    // The inputs must go, or a later extract into this folder would find them in the way and a
    // comparison might read them instead of the extracted files.
    for (const std::string& name : names) fs::remove(folder_.File(name));
  }

  TempFolder folder_;
};

TEST_F(CompanionSelectionTest, AFolderGivesItsFilesSortedAndRecursiveGoesDown) {
  const ProcessResult flat = Lod({"add", "--verbose", "h3.lod", "mod"});
  EXPECT_EQ(flat.exitCode, 0) << flat.standardError;
  EXPECT_EQ(flat.standardOutput, "new       " + Shown("mod/A.txt") + "\nnew       " + Shown("mod/b.txt") +
                                     "\n2 files stored: 2 new, 0 replaced (0 backed up), 0 failed\n");
  // Entries are named by the bare file name: mod/A.txt is stored as A.txt.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.txt", "b.txt"}));

  // A.txt and b.txt are in the archive from the first run, so they count as replaced and backed
  // up; only c.txt is new, which gives 3 = 1 + 2.
  const ProcessResult deep = Lod({"add", "--verbose", "--recursive", "h3.lod", "mod"});
  EXPECT_EQ(deep.exitCode, 0) << deep.standardError;
  EXPECT_EQ(deep.standardOutput, "replaced  " + Shown("mod/A.txt") + "\nreplaced  " + Shown("mod/b.txt") +
                                     "\nnew       " + Shown("mod/deeper/c.txt") +
                                     "\n3 files stored: 1 new, 2 replaced (2 backed up), 0 failed\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.txt", "b.txt", "c.txt"}));
  // The backup holds what the first run stored, in a folder named after the archive.
  EXPECT_EQ(ReadAll(folder_.File("h3.lod Backup/b.txt")), ToBytes("bee"));

  // A folder without files is a failure with exit code 1, not a run that quietly stores nothing.
  fs::create_directory(folder_.Path() / "empty");
  const ProcessResult empty = Lod({"add", "h3.lod", "empty"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.standardError,
            "baleworth-lod add: empty: the folder holds no files (--recursive goes down into its folders)\n");
}

// A folder that holds the archive gives every file but the archive, which is refused by name.
TEST_F(CompanionSelectionTest, TheArchiveIsNeverStoredIntoItself) {
  ASSERT_EQ(Lod({"add", "h3.lod", "mod"}).exitCode, 0);
  const Bytes before = ReadAll(folder_.File("h3.lod"));
  // The first h3.lod is the archive, the other two are operands. "./H3.LOD" must be recognised
  // despite its prefix and letter case, even where the file system tells the cases apart.
  const ProcessResult result = Lod({"add", "h3.lod", "h3.lod", "./H3.LOD"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "baleworth-lod add: h3.lod: this is the archive itself, which is not stored into itself\n"
            "baleworth-lod add: " +
                Shown("./H3.LOD") + ": this is the archive itself, which is not stored into itself\n");
  EXPECT_EQ(result.standardOutput, "0 files stored: 0 new, 0 replaced (0 backed up), 2 failed\n");
  // A run in which every operand fails must leave the archive unchanged to the byte.
  EXPECT_EQ(ReadAll(folder_.File("h3.lod")), before);

  fs::create_directory(folder_.Path() / "game");
  // The archive moves into the folder about to be added and keeps A.txt and b.txt from the first
  // run, which is why three names are expected below.
  fs::rename(folder_.File("h3.lod"), folder_.File("game/h3.lod"));
  WriteAll(folder_.File("game/notes.txt"), ToBytes("n"));
  const ProcessResult folder = Lod({"add", "game/h3.lod", "game"});
  EXPECT_EQ(folder.standardError, "baleworth-lod add: " + Shown("game/h3.lod") +
                                      ": this is the archive itself, which is not stored into itself\n");
  // Entries() looks for h3.lod in the top folder, so the moved archive is parsed here directly.
  std::vector<std::string> names;
  for (const ParsedEntry& entry : ParseArchiveFile(folder_.File("game/h3.lod")).entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "notes.txt"}));
}

// cmd hands "*" and "?" over as typed, so the Windows tool expands them as a shell would; a
// POSIX shell has expanded them already, so there the tool takes the name as it is.
TEST_F(CompanionSelectionTest, WildcardsInFileNamesAreExpandedWhereTheShellLeavesThem) {
  // Has the same stem as b.txt but another extension, so a pattern matched too loosely would pick
  // it up.
  WriteAll(folder_.File("mod/b.bin"), ToBytes("not text"));
  // "?" stands for one character and letter case is ignored, so this takes A.txt and b.txt but not
  // b.bin.
  const std::string pattern = Shown("mod/?.TXT");
  const ProcessResult result = Lod({"add", "--verbose", "h3.lod", pattern, Shown("mod/*.none")});
  // Both branches end in failure: with expansion the second pattern finds nothing, without it
  // neither name exists as a file.
  EXPECT_EQ(result.exitCode, 1);
  if (os::ExpandsOwnWildcards()) {
    // The failed pattern is reported ahead of the stored files although it is the second operand.
    EXPECT_EQ(result.standardOutput, "failed    " + Shown("mod/*.none") + "\nnew       " + Shown("mod/A.txt") +
                                         "\nnew       " + Shown("mod/b.txt") +
                                         "\n2 files stored: 2 new, 0 replaced (0 backed up), 1 failed\n");
    EXPECT_EQ(result.standardError, "baleworth-lod add: " + Shown("mod/*.none") + ": no file matches this pattern\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"A.txt", "b.txt"}));
  } else {
    EXPECT_EQ(result.standardError, "baleworth-lod add: " + pattern +
                                        ": there is no such file or folder\n"
                                        "baleworth-lod add: " +
                                        Shown("mod/*.none") + ": there is no such file or folder\n");
  }
}

TEST_F(CompanionSelectionTest, PatternsSelectEntriesInAnyLetterCase) {
  StoreNamed({"pic8_1a.txt", "PIC8_1B.txt", "pic8_2.txt", "other.txt"});

  // "?" takes the 1 of pic8_1a.txt. PIC8_1B.txt has a B where the pattern wants an a, and
  // pic8_2.txt has nothing after its digit, so the first pattern selects one entry.
  const ProcessResult listed = Lod({"list", "--json", "h3.lod", "PIC8_?a.TXT", "other.*"});
  EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
  EXPECT_NE(listed.standardOutput.find("\"name\": \"pic8_1a.txt\""), std::string::npos);
  EXPECT_NE(listed.standardOutput.find("\"name\": \"other.txt\""), std::string::npos);
  EXPECT_EQ(listed.standardOutput.find("pic8_2"), std::string::npos);

  const ProcessResult extracted = Lod({"extract", "--into", "out", "h3.lod", "pic8_1*"});
  EXPECT_EQ(extracted.standardOutput, "2 entries extracted, 0 failed\n");
  // The file takes the entry's stored letter case, not that of the pattern.
  EXPECT_EQ(ReadAll(folder_.File("out/PIC8_1B.txt")), ToBytes("content of PIC8_1B.txt"));
  EXPECT_EQ(ReadAll(folder_.File("out/pic8_1a.txt")), ToBytes("content of pic8_1a.txt"));

  // The pattern that finds nothing costs the exit code but does not stop the removal of the two
  // entries the other one selects.
  const ProcessResult removed = Lod({"remove", "h3.lod", "pic8_1*.txt", "nothing*"});
  EXPECT_EQ(removed.exitCode, 1);
  EXPECT_EQ(removed.standardOutput, "2 entries removed, 1 failed\n");
  EXPECT_EQ(removed.standardError, "baleworth-lod remove: nothing*: no entry of the archive matches this pattern\n");
  // other.txt was stored last yet comes first, so the archive's directory is expected in name
  // order.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"other.txt", "pic8_2.txt"}));
  EXPECT_TRUE(fs::exists(folder_.File("h3.lod Backup/PIC8_1B.txt")));
}

TEST_F(CompanionSelectionTest, OverwriteReplacesExistingFilesWhole) {
  StoreNamed({"one.txt", "two.txt"});
  fs::create_directory(folder_.Path() / "out");
  // At 51 characters this is longer than the 18 of "content of one.txt". Writing over it in place
  // without truncating would leave 33 old characters at the end.
  WriteAll(folder_.File("out/one.txt"), ToBytes("a much longer file than the entry it is replaced by"));

  // With no entry named, all are extracted. Only one.txt is in the way, so two.txt is written now
  // and the next run has two existing files to replace.
  const ProcessResult kept = Lod({"extract", "--into", "out", "h3.lod"});
  EXPECT_EQ(kept.exitCode, 1);
  EXPECT_EQ(kept.standardError, "baleworth-lod extract: one.txt: \"" + Shown("out/one.txt") +
                                    "\" exists already; it was kept (--overwrite replaces it)\n");
  EXPECT_EQ(ReadAll(folder_.File("out/one.txt")), ToBytes("a much longer file than the entry it is replaced by"));

  const ProcessResult replaced = Lod({"extract", "--overwrite", "--into", "out", "h3.lod"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.standardError;
  EXPECT_EQ(replaced.standardOutput, "2 entries extracted, 0 failed\n");
  EXPECT_EQ(ReadAll(folder_.File("out/one.txt")), ToBytes("content of one.txt"));
  EXPECT_EQ(ReadAll(folder_.File("out/two.txt")), ToBytes("content of two.txt"));
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(folder_.Path() / "out"))
    left.push_back(item.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"one.txt", "two.txt"})) << "no private file is left behind";
}

// A picture comes out as Tree.bmp, so a modder asks for it by that name.
TEST_F(CompanionSelectionTest, APictureEntryIsFoundByItsBmpNameAndSaysSo) {
  // A row of four 8-bit pixels needs no padding, so three rows make the 12 bytes given as the
  // image size.
  WriteAll(folder_.File("Tree.bmp"),
           BmpFile({.width = 4, .height = 3, .bitCount = 8, .sizeImage = 12}, ColourTable(256), RandomBytes(12, 2)));
  ASSERT_EQ(Lod({"add", "h3.lod", "Tree.bmp"}).exitCode, 0);
  // The later extract writes Tree.bmp into this same folder and would refuse if the input were
  // still there.
  fs::remove(folder_.File("Tree.bmp"));
  // The reference picture comes from an extraction by the stored name, so the comparison below
  // shows that both names give the same file without relying on the input's exact bytes.
  ASSERT_EQ(Lod({"extract", "--into", "stored", "h3.lod", "Tree.pcx"}).exitCode, 0);
  const Bytes picture = ReadAll(folder_.File("stored/Tree.bmp"));
  // Begins at the colon because each command puts its own name in front. The note goes to standard
  // error although the run succeeds.
  const std::string note = ": tree.BMP: taken as the picture entry \"Tree.pcx\", which is extracted under this name\n";

  const ProcessResult listed = Lod({"list", "h3.lod", "tree.BMP"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.standardError, "baleworth-lod list" + note);
  EXPECT_NE(listed.standardOutput.find("Tree.pcx            16 picture 8-bit"), std::string::npos)
      << listed.standardOutput;
  EXPECT_NE(listed.standardOutput.find(" 4x3\n"), std::string::npos) << listed.standardOutput;

  const ProcessResult extracted = Lod({"extract", "h3.lod", "tree.BMP"});
  EXPECT_EQ(extracted.exitCode, 0);
  EXPECT_EQ(extracted.standardError, "baleworth-lod extract" + note);
  EXPECT_EQ(ReadAll(folder_.File("Tree.bmp")), picture);

  // One wording for a name that finds nothing, whatever the command.
  for (const char* command : {"list", "extract", "remove"}) {
    const ProcessResult missing = Lod({command, "h3.lod", "Gone.bmp"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.standardError,
              std::string("baleworth-lod ") + command + ": Gone.bmp: the archive holds no entry of this name\n");
  }

  // Has to come last: the steps above need the entry that this one takes away.
  const ProcessResult removed = Lod({"remove", "h3.lod", "tree.BMP"});
  EXPECT_EQ(removed.standardError, "baleworth-lod remove" + note);
  EXPECT_EQ(removed.standardOutput, "1 entry removed, 0 failed\n");
  EXPECT_TRUE(Entries().empty());
}

}  // namespace companion_selection_test
