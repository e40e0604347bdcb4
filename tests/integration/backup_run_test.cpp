// What a user sees in the backup folder beside the archive after replacing entries.

#include <gtest/gtest.h>

#include <filesystem>

#include "os/os.h"
#include "tool_fixture.h"

namespace backup_run_test {

using namespace testing_support;
namespace fs = std::filesystem;

class BackupRunTest : public ToolFixture {
 protected:
  fs::path BackupFolder() const { return fs::path(Archive() + " Backup"); }
  std::string Backup(const std::string& name) const { return (BackupFolder() / name).string(); }
  void StoreText(const std::string& name, const std::string& text, const std::vector<std::string>& switches = {}) {
    PutInput(name, ToBytes(text));
    std::vector<std::string> arguments{"/Silent"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    arguments.push_back(name);
    const ProcessResult result = Run(arguments);
    EXPECT_EQ(result.standardError, "") << name;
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

TEST_F(BackupRunTest, AWriteProtectedBackupIsKeptSilentlyAndTheStoreGoesAhead) {
  StoreText("a.txt", "one");
  StoreText("a.txt", "two");
  os::SetAttributes(Backup("a.txt"), os::kAttributeReadOnly);
  StoreText("a.txt", "three", {"/OverwriteBackup"});
  EXPECT_EQ(Text(ReadAll(Backup("a.txt"))), "one");
  EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 1);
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
