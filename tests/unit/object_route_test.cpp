// The object route's switch to another archive, which lasts for the rest of the run.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/object_route.h"
#include "file_bytes.h"
#include "lod/archive/lod.h"
#include "rtl/ascii.h"
#include "temp_folder.h"

namespace object_route_test {

using namespace testing_support;

// Each test starts with two archives in a fresh temporary folder: the open one, h3bitmap.lod,
// which is empty, and h3sprite.lod, whose single entry a.def shows which of the two is being read.
// The folder is declared before the archive, so the archive is destroyed first.
class SwitchArchiveTest : public ::testing::Test {
 protected:
  SwitchArchiveTest() {
    archive.FileName = folder.File("h3bitmap.lod");
    archive.CreateEmpty();
    lod::TLOD sprites;
    sprites.FileName = folder.File("h3sprite.lod");
    sprites.CreateEmpty();
    sprites.Store(ToBytes("sprite"), "a.def");
  }

  TempFolder folder;
  lod::TLOD archive;
};

TEST_F(SwitchArchiveTest, AnExistingOtherArchiveIsOpened) {
  EXPECT_TRUE(app::SwitchArchive(archive, folder.File("h3sprite.lod")));
  EXPECT_EQ(archive.FileName, folder.File("h3sprite.lod"));
  // The table is read under the action's hold, as the route's stores read it.
  const lod::ArchiveHold hold(archive, lod::HoldKind::Reading);
  EXPECT_GE(archive.Find("a.def"), 0);
}

TEST_F(SwitchArchiveTest, TheSameArchiveAMissingFileOrAFolderChangeNothing) {
  std::filesystem::create_directory(folder.File("folder.lod"));
  // Where file names ignore case, the upper-cased path leads to the file already open, so there
  // the refusal has to come from recognising the same archive.
  for (const std::string& path :
       {rtl::UpperCaseAscii(folder.File("h3bitmap.lod")), folder.File("missing.lod"), folder.File("folder.lod")}) {
    EXPECT_FALSE(app::SwitchArchive(archive, path)) << path;
    EXPECT_EQ(archive.FileName, folder.File("h3bitmap.lod"));
  }
}

}  // namespace object_route_test
