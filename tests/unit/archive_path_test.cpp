#include <gtest/gtest.h>

#include <string>

#include "app/run.h"
#include "os/os.h"
#include "support/os_error.h"

namespace archive_path_test {

TEST(ArchivePathTest, IsTheExecutablesPathWithTheExtensionLod) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Games\\h3bitmap.exe", "C:\\Games\\h3bitmap.lod"},
      {"/opt/games/h3sprite", "/opt/games/h3sprite.lod"},
      {"/opt/games/Mod.v2", "/opt/games/Mod.lod"},
  };
  for (const auto& [executable, archive] : cases) EXPECT_EQ(app::ArchivePathFor(executable), archive) << executable;
}

// Without an executable's path there is no archive to name: the lookup's OS error is raised
// for the tool's handler to report.
TEST(ArchivePathTest, AFailedLookupRaisesItsOsError) {
  os::SetLastErrorCode(os::kErrorFileNotFound);
  try {
    app::ArchivePathFor("");
    ADD_FAILURE() << "no failure raised";
  } catch (const support::EOSError& e) {
    EXPECT_EQ(e.OSErrorCode, os::kErrorFileNotFound);
    EXPECT_EQ(e.Message(), support::OSErrorMessage(os::kErrorFileNotFound));
    EXPECT_NE(e.Address(), nullptr);
  }
}

}  // namespace archive_path_test
