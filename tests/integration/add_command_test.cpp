// baleworth-lod add: many files in one run, each as a drop of it on the tool would store it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive_builder.h"
#include "bmp_file_builder.h"
#include "object_package_builder.h"
#include "tool_fixture.h"

namespace add_command_test {

using namespace testing_support;
namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives the smallest 24-bit PCX. The six data bytes are one row in three planes, 10 20, then 30
// 40, then 50 60, so the pixels are (10, 30, 50) and (20, 40, 60). Each byte is below 192, where
// run markers begin, so it stands for itself in the run-length coding.
Bytes PcxFile24() {
  Bytes header(128);
  header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;  // run-length coded, 8 bits
  header[8] = 1;                                                // 2 x 1 pixels
  header[65] = 3, header[66] = 2;                               // 3 planes of 2 bytes
  return Concat({header, {10, 20, 30, 40, 50, 60}});
}

// Every file under the folder, by path relative to it, with its bytes.
std::map<std::string, Bytes> Contents(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    // Forward slashes on every platform, so that keys such as "work/" and "h3bitmap.lod
    // Backup/a.txt" match on Windows too.
    const std::string relative = fs::relative(item.path(), folder).generic_string();
    if (item.is_regular_file()) files[relative] = ReadAll(item.path().string());
  }
  return files;
}

// Sets up two folders: the drops store into the fixture's folder_, the add command into
// addFolder_, and both read the same inputs from the work folder.
class AddCommandTest : public ToolFixture {
 protected:
  AddCommandTest() {
    PutInput("a.txt", ToBytes("first a"));
    // Rows are padded to 4 bytes: 4 pixels of 1 byte need no padding, so 3 rows make 12 bytes. In
    // true.bmp below, 2 pixels of 3 bytes pad from 6 to 8, so 2 rows make 16.
    PutInput("eight.bmp",
             BmpFile({.width = 4, .height = 3, .bitCount = 8, .sizeImage = 12}, ColourTable(256), RandomBytes(12, 2)));
    PutInput("true.bmp", BmpFile({.width = 2, .height = 2, .bitCount = 24, .sizeImage = 16}, {}, RandomBytes(16, 3)));
    PutInput("view.pcx", PcxFile24());
    // The s suffix keeps the zero bytes in the text; a plain literal would end at the first one.
    PutInput("tree.obj", ObjectPackage("tree", ToBytes("\x43\0\0\0 frames of a tree"s), {1, 2, 0, 0, 0, 0, 0x80, 0xFF},
                                       "tree\t1\t0\r\n"));
    PutInput("broken.bmp", ToBytes("BM not really"));
    fs::create_directory(WorkFile("more"));
    PutInput("more/a.txt", ToBytes("second a, which replaces the first"));
    // Object packages go to the sprite archive beside the bitmap archive.
    WriteAll(folder_.File("h3sprite.lod"), BuildArchive({}, kEmptyArchiveBytes));
    WriteAll(addFolder_.File("h3sprite.lod"), BuildArchive({}, kEmptyArchiveBytes));
  }

  // The order matters: more/a.txt must follow a.txt to replace it, and broken.bmp stands before
  // others to show that a failure does not end the run.
  const std::vector<std::string> kFiles{"a.txt",      "eight.bmp", "true.bmp",  "view.pcx",
                                        "broken.bmp", "tree.obj",  "more/a.txt"};
  TempFolder addFolder_;
};

TEST_F(AddCommandTest, GivesWhatOneDropPerFileGivesAndReportsTheBrokenFile) {
  for (const std::string& file : kFiles) Run({"/Silent", file});

  std::vector<std::string> arguments{"add", addFolder_.File("h3bitmap.lod")};
  arguments.insert(arguments.end(), kFiles.begin(), kFiles.end());
  const ProcessResult result = RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  EXPECT_EQ(result.exitCode, 1);
  // Of seven files, broken.bmp fails and more/a.txt replaces the entry a.txt, which leaves five
  // new ones.
  EXPECT_EQ(result.standardOutput, "6 files stored: 5 new, 1 replaced (1 backed up), 1 failed\n");
  EXPECT_EQ(result.standardError.rfind("baleworth-lod add: broken.bmp: ", 0), 0u) << result.standardError;
  EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << "one line: " << result.standardError;

  // Archives, sprite archive, backups and the object list file, byte for byte.
  std::map<std::string, Bytes> dropped = Contents(folder_.Path());
  // Less the installed tool and the inputs.
  std::erase_if(dropped, [](const auto& item) {
    // Keeps "h3bitmap.lod" and all in "h3bitmap.lod Backup/", as both hold ".lod" in their path.
    const bool installedTool = item.first.rfind("h3bitmap", 0) == 0 && item.first.find(".lod") == std::string::npos;
    return installedTool || item.first == "ReadMe.txt" || item.first.rfind("work/", 0) == 0;
  });
  const std::map<std::string, Bytes> added = Contents(addFolder_.Path());
  std::vector<std::string> droppedNames, addedNames;
  for (const auto& [name, bytes] : dropped) droppedNames.push_back(name);
  for (const auto& [name, bytes] : added) addedNames.push_back(name);
  // Both lists come from sorted maps, so they compare without regard to the order in which the
  // folders were walked.
  EXPECT_EQ(addedNames, droppedNames);
  for (const auto& [name, bytes] : dropped) {
    // A name missing here has already failed the comparison of names; at() would throw for it.
    if (added.count(name) != 0) {
      EXPECT_EQ(added.at(name), bytes) << name;
    }
  }
  // Two empty results would also be equal, so these checks make sure that a backup and the object
  // list were really written.
  EXPECT_EQ(added.count("h3bitmap.lod Backup/a.txt"), 1u);
  EXPECT_EQ(added.count("Tarnvale/Objects/Baleworth.txt"), 1u);
}

TEST_F(AddCommandTest, CreatesAMissingArchiveAndTakesTheBackupSwitches) {
  const std::string archive = addFolder_.File("h3bitmap.lod");
  const auto add = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"add", archive});
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  };
  const ProcessResult result = add({"a.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, "1 file stored: 1 new, 0 replaced (0 backed up), 0 failed\n");
  EXPECT_EQ(EntryData(ParseArchiveFile(archive), ParseArchiveFile(archive).entries.at(0)), ToBytes("first a"));
  // The archive now holds the second text, and the first was replaced without a trace.
  EXPECT_EQ(add({"--no-backup", "more/a.txt"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(archive + " Backup"));
  // Puts the first text back, so this first backup holds the second one.
  EXPECT_EQ(add({"a.txt"}).exitCode, 0);
  EXPECT_EQ(ReadAll(archive + " Backup/a.txt"), ToBytes("second a, which replaces the first"));
  // Replaces the first text again; the switch, given here after the file, lets it take the place
  // of the backup already there.
  EXPECT_EQ(add({"more/a.txt", "--overwrite-backup"}).exitCode, 0);
  EXPECT_EQ(ReadAll(archive + " Backup/a.txt"), ToBytes("first a"));

  // A backup that cannot be made is said, and the file still counts as stored.
  fs::remove_all(archive + " Backup");
  // A plain file under the folder's name keeps the backup folder from being created.
  WriteAll(archive + " Backup", ToBytes("a file where the folder belongs"));
  const ProcessResult unbacked = add({"a.txt"});
  EXPECT_EQ(unbacked.exitCode, 0);
  EXPECT_EQ(unbacked.standardOutput, "1 file stored: 0 new, 1 replaced (0 backed up), 0 failed\n");
  // Only the start is compared, as the reason that follows the colon may vary.
  EXPECT_EQ(unbacked.standardError.rfind(
                "baleworth-lod add: a.txt: \"a.txt\" was stored, but its old content could not be backed up: ", 0),
            0u)
      << unbacked.standardError;
}

}  // namespace add_command_test
