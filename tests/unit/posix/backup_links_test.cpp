// A symbolic link in a backup's place: the backup is never written through it and never makes
// what it leads to writable. With overwrite the link itself is replaced by the backup; without,
// a link to a file stands for the first backup and stays, and one that leads nowhere holds no
// backup and is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_reading.h"
#include "file_bytes.h"
#include "lod/archive/backup.h"
#include "lod/archive/lod.h"
#include "lod/archive/lod_exception.h"
#include "picture_bytes.h"
#include "temp_folder.h"

namespace backup_links_test {

using namespace testing_support;
namespace fs = std::filesystem;

// Plants a symbolic link where an entry's backup belongs, calls BackupEntryOrFail, then checks the
// link, what it leads to and the listing of the backup folder. Each LinkCase picks a picture or
// raw entry, the link's target, the overwrite flag and the expected outcome, and the fixture
// builds a new temporary folder and archive for it. The target's mode has to be recorded before
// the call, since the final comparison needs the untouched value.
enum class LeadsTo { ReadOnlyFile, WritableFile, Nothing };
enum class Outcome { Replaced, Kept, Refused };

struct LinkCase {
  const char* name;
  bool picture;
  LeadsTo leadsTo;
  bool overwrite;
  Outcome outcome;
};

class BackupLinkTest : public ::testing::TestWithParam<LinkCase> {
 protected:
  // The backup folder is made here, ahead of any backup, because the test has to put its link
  // inside it first. The picture's width of 3 is what the test later reads back from the BMP.
  BackupLinkTest() {
    archive.FileName = folder.File("h3bitmap.lod");
    archive.CreateEmpty();
    archive.Store(ToBytes("the raw entry"), "a.txt");
    archive.StoreTyped(TwentyFourBitRecord(3, 2), "view.pcx", 17);
    fs::create_directories(folder.Path() / "h3bitmap.lod Backup");
    fs::create_directories(folder.Path() / "elsewhere");
  }

  // Declared before the archive so that it is destroyed after it: members go in reverse order.
  TempFolder folder;
  lod::TLOD archive;
};

// Sorted because directory_iterator promises no order; a dangling link is listed like any other
// item.
std::vector<std::string> Names(const fs::path& path) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(path)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(BackupLinkTest, NeverWritesThroughTheLinkNorUnprotectsWhatItLeadsTo) {
  const LinkCase& c = GetParam();
  const std::string entry = c.picture ? "view.pcx" : "a.txt";
  const std::string file = c.picture ? "view.bmp" : "a.txt";
  const fs::path link = folder.Path() / "h3bitmap.lod Backup" / file;
  const fs::path target = folder.Path() / "elsewhere" / "target";
  // The content goes in before chmod, as mode 0444 would normally refuse the write.
  if (c.leadsTo != LeadsTo::Nothing) WriteAll(target.string(), "someone else's file");
  if (c.leadsTo == LeadsTo::ReadOnlyFile) {
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  }
  fs::create_symlink(target, link);
  struct stat before {};
  // stat follows links and fails on a missing target, so this confirms the case's setup before the
  // backup is tried.
  const bool targetExists = stat(target.c_str(), &before) == 0;
  ASSERT_EQ(targetExists, c.leadsTo != LeadsTo::Nothing);

  if (c.outcome == Outcome::Refused) {
    // Only ELodException counts as a refusal; another exception type escapes and fails the test.
    try {
      archive.BackupEntryOrFail(entry, c.overwrite);
      ADD_FAILURE() << "the backup was taken as made";
    } catch (const lod::ELodException& e) {
      const std::string path = lod::BackupFolder(archive.FileName) + file;
      EXPECT_NE(e.Message().find("\"" + path + "\""), std::string::npos) << e.Message();
    }
  } else {
    archive.BackupEntryOrFail(entry, c.overwrite);
  }

  if (c.outcome == Outcome::Replaced) {
    // symlink_status examines the link itself. A check that followed it would accept a surviving
    // link to a regular file as a replacement.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    const Bytes backup = ReadAll(link.string());
    if (c.picture) {
      EXPECT_EQ(ReadBmp(backup).width, 3);
    } else {
      EXPECT_EQ(backup, ToBytes("the raw entry"));
    }
  } else {
    // Kept and Refused share this branch: in both, the link must survive with its target path
    // unchanged.
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
  }
  if (c.leadsTo == LeadsTo::Nothing) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "nothing is made where the link leads";
  } else {
    EXPECT_EQ(ReadAll(target.string()), ToBytes("someone else's file"));
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  // The exact listing catches a leftover temporary file as a second name.
  EXPECT_EQ(Names(folder.Path() / "h3bitmap.lod Backup"), std::vector<std::string>{file}) << "no private file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Links, BackupLinkTest,
    ::testing::Values(
        LinkCase{"PictureOverwrittenOverALinkToAReadOnlyFile", true, LeadsTo::ReadOnlyFile, true, Outcome::Replaced},
        LinkCase{"RawOverwrittenOverALinkToAReadOnlyFile", false, LeadsTo::ReadOnlyFile, true, Outcome::Replaced},
        LinkCase{"PictureOverwrittenOverALinkToAFile", true, LeadsTo::WritableFile, true, Outcome::Replaced},
        LinkCase{"RawOverwrittenOverADanglingLink", false, LeadsTo::Nothing, true, Outcome::Replaced},
        LinkCase{"PictureKeptAsALinkToAReadOnlyFile", true, LeadsTo::ReadOnlyFile, false, Outcome::Kept},
        LinkCase{"RawKeptAsALinkToAFile", false, LeadsTo::WritableFile, false, Outcome::Kept},
        LinkCase{"RawRefusedForADanglingLink", false, LeadsTo::Nothing, false, Outcome::Refused},
        LinkCase{"PictureRefusedForADanglingLink", true, LeadsTo::Nothing, false, Outcome::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace backup_links_test
