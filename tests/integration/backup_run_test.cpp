// What a user sees in the backup folder beside the archive after replacing entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bmp_file_builder.h"
#include "os/os.h"
#include "tool_fixture.h"

namespace backup_run_test {

using namespace testing_support;
namespace fs = std::filesystem;

class BackupRunTest : public ToolFixture {
 protected:
  fs::path BackupFolder() const { return fs::path(Archive() + " Backup"); }
  std::string Backup(const std::string& name) const { return (BackupFolder() / name).string(); }
  // The store must go ahead; what it says on standard error must start with `report`.
  void StoreText(const std::string& name, const std::string& text, const std::vector<std::string>& switches = {},
                 const std::string& report = "") {
    PutInput(name, ToBytes(text));
    std::vector<std::string> arguments{"/Silent"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    arguments.push_back(name);
    const ProcessResult result = Run(arguments);
    if (report.empty()) {
      EXPECT_EQ(result.standardError, "") << name;
    } else {
      EXPECT_EQ(result.standardError.rfind(report, 0), 0u) << result.standardError;
    }
    const ParsedArchive archive = ReadArchive();
    const ParsedEntry* entry = FindParsed(archive, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(Text(EntryData(archive, *entry)), text) << "the store went ahead";
  }
};

TEST_F(BackupRunTest, ReplacingAnEntryBacksUpItsFirstContentOnce) {
  StoreText("a.txt", "one");
  EXPECT_FALSE(fs::exists(BackupFolder())) << "a new entry replaces nothing";
  StoreText("a.txt", "two");
  EXPECT_EQ(Text(ReadAll(Backup("a.txt"))), "one");
  StoreText("a.txt", "three");
  EXPECT_EQ(Text(ReadAll(Backup("a.txt"))), "one");
}

TEST_F(BackupRunTest, TheSwitchesReplaceTheBackupOrMakeNone) {
  StoreText("a.txt", "one");
  StoreText("a.txt", "two");
  StoreText("a.txt", "three", {"/overwritebackup"});
  EXPECT_EQ(Text(ReadAll(Backup("a.txt"))), "two");
  StoreText("a.txt", "four", {"/NoBackup", "/OverwriteBackup"});
  EXPECT_EQ(Text(ReadAll(Backup("a.txt"))), "two");
  StoreText("b.txt", "one");
  StoreText("b.txt", "two", {"/NOBACKUP"});
  EXPECT_FALSE(fs::exists(Backup("b.txt")));
}

const std::string kNotBackedUp = "\"a.txt\" was stored, but its old content could not be backed up: ";

TEST_F(BackupRunTest, AWriteProtectedBackupIsKeptAndTheStoreGoesAheadWithAReport) {
  StoreText("a.txt", "one");
  StoreText("a.txt", "two");
  os::SetAttributes(Backup("a.txt"), os::kAttributeReadOnly);
  StoreText("a.txt", "three", {"/OverwriteBackup"}, kNotBackedUp);
  EXPECT_EQ(Text(ReadAll(Backup("a.txt"))), "one");
  EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 1);
}

// A backup folder that cannot be made does not stop modding, but the user learns that the old
// content is gone, and why; the archive is what the same store without a backup makes.
TEST_F(BackupRunTest, ABackupThatCannotBeMadeIsReportedAfterTheStore) {
  StoreText("a.txt", "the first and longer content");
  WriteAll(BackupFolder().string(), std::string("a file where the folder belongs"));
  const Bytes before = ReadAll(Archive());
  PutInput("a.txt", ToBytes("two"));
  const ProcessResult reported = Run({"/Silent", "a.txt"});
  EXPECT_EQ(reported.standardError.rfind(kNotBackedUp, 0), 0u) << reported.standardError;
  EXPECT_NE(reported.standardError.find(BackupFolder().filename().string()), std::string::npos)
      << "the reason names the folder: " << reported.standardError;
  const Bytes stored = ReadAll(Archive());

  WriteAll(Archive(), before);
  Run({"/Silent", "/NoBackup", "a.txt"});
  EXPECT_EQ(stored, ReadAll(Archive()));
  EXPECT_EQ(Text(ReadAll(BackupFolder().string())), "a file where the folder belongs");
}

// A ".pcx" entry that is no picture record, such as a PCX file another tool stored as it is,
// is backed up as its bytes under its own name when it is replaced.
TEST_F(BackupRunTest, APcxEntryThatIsNoPictureIsBackedUpAsItIs) {
  StoreText("Sky.txt", "not a picture record");
  const Bytes raw = ReadAll(Archive());
  // Renamed in the table only: the entry keeps its bytes and its raw type.
  Bytes renamed = raw;
  const std::string from = "Sky.txt", to = "Sky.pcx";
  const auto at = std::search(renamed.begin(), renamed.end(), from.begin(), from.end());
  ASSERT_NE(at, renamed.end());
  std::copy(to.begin(), to.end(), at);
  WriteAll(Archive(), renamed);
  PutInput("Sky.bmp", BmpFile({.width = 1, .height = 1, .bitCount = 24}, {}, {1, 2, 3, 0}));
  Store("Sky.bmp");
  const ParsedArchive archive = ReadArchive();
  ASSERT_EQ(archive.entries.size(), 1u);
  EXPECT_EQ(archive.entries.front().type, 17) << "the picture replaced the raw entry";
  EXPECT_EQ(Text(ReadAll(Backup("Sky.pcx"))), "not a picture record");
  EXPECT_FALSE(fs::exists(Backup("Sky.bmp")));
}

// The backup is made before the input is read, under the name the store would use.
TEST_F(BackupRunTest, AMissingInputStillBacksUpTheEntryOfItsName) {
  StoreText("gone.txt", "kept");
  fs::remove(WorkFile("gone.txt"));
  const ProcessResult result = Run({"/Silent", "gone.txt"});
  EXPECT_NE(result.standardError, "");
  EXPECT_EQ(Text(ReadAll(Backup("gone.txt"))), "kept");
}

}  // namespace backup_run_test
