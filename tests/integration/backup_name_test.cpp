// remove with names and sizes that an archive from elsewhere may hold: a backup is made only
// where its name says, one file per entry, and only of bytes the archive backs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive_builder.h"
#include "bmp_file_builder.h"
#include "picture_bytes.h"
#include "tool_fixture.h"

namespace backup_name_test {

using namespace testing_support;
namespace fs = std::filesystem;

struct Stored {
  std::string name;
  Bytes bytes;
  std::int32_t type = 1;
};

class BackupNameTest : public ToolFixture {
 protected:
  // The entries one after the other behind a small table, in the order given.
  Bytes Build(const std::vector<Stored>& entries) {
    std::vector<RawRecord> records;
    Bytes data;
    const auto start = static_cast<std::int32_t>(92 + 32 * entries.size());
    for (const Stored& entry : entries) {
      records.push_back({entry.name, start + static_cast<std::int32_t>(data.size()),
                         static_cast<std::int32_t>(entry.bytes.size()), entry.type, 0});
      data.insert(data.end(), entry.bytes.begin(), entry.bytes.end());
    }
    Bytes file = BuildArchive(records, static_cast<std::size_t>(start) + data.size());
    PutBytes(file, static_cast<std::size_t>(start), data);
    WriteAll(Archive(), file);
    return file;
  }
  ProcessResult Remove(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all{"remove", Archive()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProcess(BuiltExecutable("baleworth-lod"), all, WorkFolder());
  }
  std::string BesideArchive(const std::string& name) const {
    return (fs::path(Archive()).parent_path() / name).string();
  }
  std::string BackupFolder() const { return Archive() + " Backup"; }
  std::vector<std::string> BackupFiles() const {
    std::vector<std::string> names;
    if (!fs::exists(BackupFolder())) return names;
    for (const auto& item : fs::directory_iterator(BackupFolder())) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> NamesInArchive() const {
    std::vector<std::string> names;
    for (const ParsedEntry& entry : ReadArchive().entries) names.push_back(entry.name);
    return names;
  }
};

// Backed up as "h3bitmap.lod Backup/../h3bitmap.lod", the first entry would replace the archive
// with its own bytes, and the second would write, or take for its backup, a file beside it.
TEST_F(BackupNameTest, NamesThatClimbOutOfTheBackupFolderKeepTheirEntries) {
  const Bytes archive = Build(
      {{"../h3bitmap.lod", ToBytes("evil")}, {"../victim.txt", ToBytes("overwritten")}, {"keep.txt", ToBytes("kept")}});
  WriteAll(BesideArchive("victim.txt"), ToBytes("precious"));
  for (const std::vector<std::string>& choices : {std::vector<std::string>{}, {"--overwrite-backup"}}) {
    std::vector<std::string> arguments = choices;
    arguments.insert(arguments.end(), {"../h3bitmap.lod", "../victim.txt"});
    const ProcessResult result = Remove(arguments);
    EXPECT_EQ(result.exitCode, 1);
    for (const char* name : {"../h3bitmap.lod", "../victim.txt"}) {
      EXPECT_NE(result.standardError.find(std::string("baleworth-lod remove: ") + name +
                                          ": not removed, its backup could not be made: The entry's name is not a "
                                          "plain file name (it holds a folder delimiter)"),
                std::string::npos)
          << result.standardError;
    }
    EXPECT_EQ(result.standardOutput, "0 entries removed, 2 failed\n");
    EXPECT_EQ(ReadAll(Archive()), archive);
    EXPECT_EQ(ReadAll(BesideArchive("victim.txt")), ToBytes("precious"));
  }
  EXPECT_EQ(BackupFiles(), std::vector<std::string>{});

  // Without a backup no name becomes a path, and the entries can go.
  const ProcessResult result = Remove({"--no-backup", "../h3bitmap.lod", "../victim.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(NamesInArchive(), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadAll(BesideArchive("victim.txt")), ToBytes("precious"));
}

// Stores refuse such a table; removing would take both records and back up one.
TEST_F(BackupNameTest, ATableHoldingANameTwiceIsRefusedWhole) {
  const Bytes archive = Build({{"a.txt", ToBytes("first")}, {"A.TXT", ToBytes("second")}, {"b.txt", ToBytes("b")}});
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"a.txt"}, {"b.txt"}, {"--no-backup", "a.txt"}}) {
    const ProcessResult result = Remove(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("holds the entry \"a.txt\" more than once; nothing was removed"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(ReadAll(Archive()), archive);
  }
  EXPECT_FALSE(fs::exists(BackupFolder()));
}

// The picture Tree.pcx is backed up as Tree.bmp, which is also the raw entry Tree.bmp's backup,
// in any letter case on Windows (and on a Windows drive under Linux): one run would keep one.
struct SharedBackup {
  const char* name;
  std::string raw;
};

void PrintTo(const SharedBackup& c, std::ostream* out) { *out << c.name; }

class SharedBackupTest : public BackupNameTest, public testing::WithParamInterface<SharedBackup> {};

TEST_P(SharedBackupTest, BothEntriesAreKeptUnlessNoBackupIsAsked) {
  const std::string raw = GetParam().raw;
  const Bytes picture = EightBitRecord(5, 3);
  const Bytes archive = Build({{raw, ToBytes("raw bytes"), 1}, {"Tree.pcx", picture, 16}});
  for (const std::vector<std::string>& choices : {std::vector<std::string>{}, {"--overwrite-backup"}}) {
    std::vector<std::string> arguments = choices;
    arguments.insert(arguments.end(), {"Tree.pcx", raw});
    const ProcessResult result = Remove(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(
        result.standardError.find("baleworth-lod remove: Tree.pcx: not removed, its backup would be the same file as "
                                  "that of \"" +
                                  raw + "\"\n"),
        std::string::npos)
        << result.standardError;
    EXPECT_NE(result.standardError.find("baleworth-lod remove: " + raw +
                                        ": not removed, its backup would be the same file as that of \"Tree.pcx\"\n"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(ReadAll(Archive()), archive);
    EXPECT_EQ(BackupFiles(), std::vector<std::string>{});
  }
  // Apart, each is backed up; with no backup, both go in one run.
  EXPECT_EQ(Remove({raw}).exitCode, 0);
  EXPECT_EQ(ReadAll(BackupFolder() + "/" + raw), ToBytes("raw bytes"));
  Build({{raw, ToBytes("raw bytes"), 1}, {"Tree.pcx", picture, 16}});
  EXPECT_EQ(Remove({"--no-backup", "Tree.pcx", raw}).exitCode, 0);
  EXPECT_EQ(NamesInArchive(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Names, SharedBackupTest,
                         testing::Values(SharedBackup{"SameCase", "Tree.bmp"}, SharedBackup{"OtherCase", "tree.BMP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record whose bytes run past the end of the file is read with zeros, as a file cut short by
// a few bytes always was; but only up to the archive's own size, so a Size field alone never
// makes a backup of gigabytes.
TEST_F(BackupNameTest, ZerosFillABackupOnlyUpToTheArchivesSize) {
  Bytes file = BuildArchive({{"big.bin", 200, 0x7FFFFFFF, 1, 0}, {"cut.txt", 200, 12, 2, 0}}, 205);
  PutBytes(file, 200, ToBytes("abcde"));
  WriteAll(Archive(), file);
  const ProcessResult result = Remove({"big.bin", "cut.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("baleworth-lod remove: big.bin: not removed, its backup could not be made: "),
            std::string::npos)
      << result.standardError;
  EXPECT_EQ(result.standardOutput, "1 entry removed, 1 failed\n");
  EXPECT_EQ(NamesInArchive(), std::vector<std::string>{"big.bin"});
  EXPECT_EQ(BackupFiles(), std::vector<std::string>{"cut.txt"});
  EXPECT_EQ(ReadAll(BackupFolder() + "/cut.txt"), Concat({ToBytes("abcde"), Bytes(7, 0)}));
}

}  // namespace backup_name_test
