// Symbolic links where the tools write a backup or an extracted file. Nothing is written
// through a link, and what a link leads to keeps its bytes and its protection: a backup that
// may be overwritten replaces the link itself, one that may not keeps a link to a file as the
// first backup and refuses one that leads nowhere; extract refuses any link, dangling or not.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../tool_fixture.h"
#include "bmp_file_builder.h"
#include "bmp_reading.h"

namespace output_links_test {

using namespace testing_support;
namespace fs = std::filesystem;

class OutputLinksTest : public ToolFixture {
 protected:
  OutputLinksTest() {
    Store(PutInput("notes.txt", ToBytes("the notes")));
    fs::create_directories(BackupFolder());
    fs::create_directories(Elsewhere());
  }

  fs::path BackupFolder() const { return fs::path(Archive() + " Backup"); }
  fs::path Elsewhere() const { return folder_.Path() / "elsewhere"; }
  // A file outside every folder the tools write to, write-protected as a user's file may be.
  fs::path ProtectedFile(const std::string& name) const {
    const fs::path path = Elsewhere() / name;
    WriteAll(path.string(), "someone else's file");
    EXPECT_EQ(chmod(path.c_str(), 0444), 0);
    return path;
  }
  void ExpectUntouched(const fs::path& target) const {
    EXPECT_EQ(Text(ReadAll(target.string())), "someone else's file");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u) << "what the link leads to stays write-protected";
  }
  ProcessResult Lod(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  }
};

// The drop replacing a picture with "/OverwriteBackup" used to clear the read-only bit of what
// the backup's link led to.
TEST_F(OutputLinksTest, AnOverwrittenBackupReplacesTheLinkNotWhatItLeadsTo) {
  Bytes table;
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
  const auto picture = [&](std::uint8_t colour) {
    return BmpFile({.width = 4, .height = 3, .bitCount = 8, .sizeImage = 12}, table, Bytes(12, colour));
  };
  Store(PutInput("view.bmp", picture(7)));
  const fs::path pictureTarget = ProtectedFile("picture");
  const fs::path rawTarget = ProtectedFile("raw");
  fs::create_symlink(pictureTarget, BackupFolder() / "view.bmp");
  fs::create_symlink(rawTarget, BackupFolder() / "notes.txt");

  PutInput("view.bmp", picture(9));
  const ProcessResult drop = Run({"/Silent", "/OverwriteBackup", "view.bmp"});
  EXPECT_EQ(drop.standardError, "");
  const ProcessResult removal = Lod({"remove", Archive(), "--overwrite-backup", "notes.txt"});
  EXPECT_EQ(removal.exitCode, 0) << removal.standardError;

  ExpectUntouched(pictureTarget);
  ExpectUntouched(rawTarget);
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(BackupFolder() / "view.bmp")));
  const BmpPicture backup = ReadBmp(ReadAll((BackupFolder() / "view.bmp").string()));
  EXPECT_EQ(backup.pixels, ReadBmp(picture(7)).pixels) << "the picture as it was before the drop";
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(BackupFolder() / "notes.txt")));
  EXPECT_EQ(Text(ReadAll((BackupFolder() / "notes.txt").string())), "the notes");
  EXPECT_EQ(FindParsed(ReadArchive(), "notes.txt"), nullptr);
}

// Without overwriting, a link to a file stands for the first backup; a link that leads nowhere
// holds none, so remove keeps the entry and names the link's path.
TEST_F(OutputLinksTest, WithoutOverwritingALinkIsNeverReplacedAndADanglingOneIsNoBackup) {
  Store(PutInput("more.txt", ToBytes("more")));
  const fs::path target = ProtectedFile("first");
  fs::create_symlink(target, BackupFolder() / "notes.txt");
  fs::create_symlink(Elsewhere() / "nothing", BackupFolder() / "more.txt");

  const ProcessResult result = Lod({"remove", Archive(), "notes.txt", "more.txt"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string path = Archive() + " Backup\\more.txt";
  EXPECT_NE(result.standardError.find("more.txt: not removed, its backup could not be made: \"" + path + "\""),
            std::string::npos)
      << result.standardError;
  EXPECT_EQ(result.standardOutput, "1 entry removed, 1 failed\n");
  EXPECT_EQ(FindParsed(ReadArchive(), "notes.txt"), nullptr);
  EXPECT_NE(FindParsed(ReadArchive(), "more.txt"), nullptr);

  // The drop goes ahead as it always does when a backup cannot be made, and says so.
  PutInput("more.txt", ToBytes("newer"));
  EXPECT_EQ(Run({"/Silent", "more.txt"}).standardError.rfind("\"more.txt\" was stored, but its old content", 0), 0u);

  ExpectUntouched(target);
  EXPECT_TRUE(fs::is_symlink(BackupFolder() / "notes.txt"));
  EXPECT_TRUE(fs::is_symlink(BackupFolder() / "more.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Elsewhere() / "nothing")));
}

TEST_F(OutputLinksTest, ExtractCountsEveryLinkAtAnOutputNameAsExisting) {
  Store(PutInput("more.txt", ToBytes("more")));
  fs::create_directories(WorkFile("out"));
  const fs::path target = ProtectedFile("first");
  fs::create_symlink(target, WorkFile("out/notes.txt"));
  fs::create_symlink(Elsewhere() / "nothing", WorkFile("out/more.txt"));

  const ProcessResult result = Lod({"extract", Archive(), "--into", "out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "0 entries extracted, 2 failed\n");
  for (const char* name : {"notes.txt", "more.txt"}) {
    EXPECT_NE(result.standardError.find(std::string(name) + ": \"out/" + name + "\" exists already"), std::string::npos)
        << result.standardError;
    EXPECT_TRUE(fs::is_symlink(WorkFile(std::string("out/") + name))) << name;
  }
  ExpectUntouched(target);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Elsewhere() / "nothing")));
}

}  // namespace output_links_test
