// baleworth-lod remove: entries out of the table, each backed up first.

#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_file_builder.h"
#include "tool_fixture.h"

namespace remove_command_test {

using namespace testing_support;
namespace fs = std::filesystem;

// Starts each test with an archive of four entries, made by four runs of the tool itself. The list
// of files is declared last but is filled before the constructor's body reads it.
class RemoveCommandTest : public ToolFixture {
 protected:
  RemoveCommandTest() {
    for (const auto& [name, bytes] : kFiles) Store(PutInput(name, bytes));
  }

  // The archive comes first, and options such as "--no-backup" follow it together with the entry
  // names.
  ProcessResult Remove(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all{"remove", Archive()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProcess(BuiltExecutable("baleworth-lod"), all, WorkFolder());
  }
  std::string BackupFile(const std::string& name) const { return Archive() + " Backup/" + name; }
  std::vector<std::string> NamesInArchive() const {
    std::vector<std::string> names;
    // The loop binds a member of the temporary archive, which keeps the whole archive alive until
    // the loop ends.
    for (const ParsedEntry& entry : ReadArchive().entries) names.push_back(entry.name);
    return names;
  }

  const std::vector<std::pair<std::string, Bytes>> kFiles{{"Alpha.txt", Bytes(3000, 'a')},
                                                          {"beta.bin", RandomBytes(900, 3)},
                                                          {"gamma.txt", ToBytes("gamma")},
                                                          {"delta.def", ToBytes("dddd")}};
};

// Records take 32 bytes each from byte 92 on. With two of four left, bytes 156 to 219 held the
// removed places and must be zero.
TEST_F(RemoveCommandTest, NamedEntriesLeaveTheTableAndTheRestStaysByteForByte) {
  const ParsedArchive before = ReadArchive();
  // Names match in any letter case: "ALPHA.TXT" removes "Alpha.txt".
  const ProcessResult result = Remove({"ALPHA.TXT", "gamma.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, "2 entries removed, 0 failed\n");
  const ParsedArchive after = ReadArchive();
  EXPECT_EQ(NamesInArchive(), (std::vector<std::string>{"beta.bin", "delta.def"}));
  EXPECT_EQ(after.count, 2);
  EXPECT_EQ(after.file.size(), before.file.size()) << "the data stays until the archive is compacted";
  // The survivors may have moved to other places in the table, so each is looked up by name in the
  // old archive before its data is compared.
  for (const ParsedEntry& entry : after.entries) {
    const auto* old = FindParsed(before, entry.name);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(EntryData(after, entry), EntryData(before, *old)) << entry.name;
  }
  // The table area past the last record is zero again, as in a new archive.
  EXPECT_TRUE(std::all_of(after.file.begin() + 92 + 2 * 32, after.file.begin() + 92 + 4 * 32,
                          [](std::uint8_t b) { return b == 0; }));
  const ProcessResult check = RunProcess(BuiltExecutable("baleworth-lod"), {"check", Archive()}, WorkFolder());
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  // Backups carry the names as the archive spells them.
  EXPECT_EQ(ReadAll(BackupFile("Alpha.txt")), Bytes(3000, 'a'));
  EXPECT_EQ(ReadAll(BackupFile("gamma.txt")), ToBytes("gamma"));
}

TEST_F(RemoveCommandTest, AMissingNameIsReportedAndTheOthersAreStillRemoved) {
  const ProcessResult result = Remove({"nothere.txt", "beta.bin"});
  // One failed name is enough for exit code 1, even though the other entry was removed.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError, "baleworth-lod remove: nothere.txt: the archive holds no entry of this name\n");
  EXPECT_EQ(result.standardOutput, "1 entry removed, 1 failed\n");
  // The table is in name order, not in the order of storing: "delta.def" was stored last but
  // stands before "gamma.txt".
  EXPECT_EQ(NamesInArchive(), (std::vector<std::string>{"Alpha.txt", "delta.def", "gamma.txt"}));
}

TEST_F(RemoveCommandTest, WithoutABackupFolderTheEntryStays) {
  // A file where the backup folder belongs: no backup can be made.
  WriteAll(Archive() + " Backup", ToBytes("in the way"));
  const ProcessResult result = Remove({"gamma.txt"});
  EXPECT_EQ(result.exitCode, 1);
  // The message names the folder with a trailing separator, which is the platform's own, so the
  // expected text is built with it.
  const std::string folder = Archive() + " Backup" + std::string(1, std::filesystem::path::preferred_separator);
  EXPECT_NE(result.standardError.find("gamma.txt: not removed, its backup could not be made: \"" + folder +
                                      "\": a file of that name is in the way\n"),
            std::string::npos)
      << "the folder that could not be made is named: " << result.standardError;
  EXPECT_EQ(NamesInArchive().size(), 4u);
  // Unless the user asked for no backup.
  EXPECT_EQ(Remove({"--no-backup", "gamma.txt"}).exitCode, 0);
  // The file in the way is still there, so this removal can only work by leaving the backup step
  // out.
  EXPECT_EQ(NamesInArchive().size(), 3u);
}

TEST_F(RemoveCommandTest, AnEarlierBackupIsKeptUnlessOverwritingIsAsked) {
  fs::create_directories(Archive() + " Backup");
  WriteAll(BackupFile("gamma.txt"), ToBytes("first version"));
  // An earlier backup counts as success: the entry goes although the file kept holds other bytes
  // than the entry did.
  EXPECT_EQ(Remove({"gamma.txt"}).exitCode, 0);
  EXPECT_EQ(ReadAll(BackupFile("gamma.txt")), ToBytes("first version"));
  // The option is also accepted when there is nothing to overwrite, as no backup of "delta.def"
  // exists yet.
  EXPECT_EQ(Remove({"--overwrite-backup", "delta.def"}).exitCode, 0);
  WriteAll(BackupFile("beta.bin"), ToBytes("old"));
  EXPECT_EQ(Remove({"--overwrite-backup", "beta.bin"}).exitCode, 0);
  EXPECT_EQ(ReadAll(BackupFile("beta.bin")), RandomBytes(900, 3));
}

TEST_F(RemoveCommandTest, APictureIsBackedUpAsABmpFile) {
  // A palette of 256 colours at four bytes each, blue first, so that index 7 is the colour with
  // blue 7. Rows of four pixels need no padding, hence 4 * 3 = 12 bytes of picture data.
  Bytes table;
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
  Store(PutInput("view.bmp", BmpFile({.width = 4, .height = 3, .bitCount = 8, .sizeImage = 12}, table, Bytes(12, 7))));
  // The tool stores "view.bmp" as the entry "view.pcx". It is removed by the entry's name, while
  // the backup gets the BMP name back.
  EXPECT_EQ(Remove({"view.pcx"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(BackupFile("view.bmp")));
  EXPECT_EQ(FindParsed(ReadArchive(), "view.pcx"), nullptr);
}

TEST_F(RemoveCommandTest, NoNameIsAUsageError) {
  const ProcessResult result = Remove({});
  // Usage errors give 2, apart from the 1 for entries that failed. The archive is the one operand
  // counted in the message.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardError,
            "baleworth-lod remove: takes an archive and at least one entry name, not 1 operand; "
            "see \"baleworth-lod remove --help\"\n");
}

}  // namespace remove_command_test
