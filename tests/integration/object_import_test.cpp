// An object package is imported all or nothing: its three entries and its line in the object
// list file are all stored or none is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive_builder.h"
#include "lod/archive/journal.h"
#include "object_package_builder.h"
#include "tool_fixture.h"

namespace object_import_test {

using namespace testing_support;
namespace fs = std::filesystem;

class ObjectImportTest : public ToolFixture {
 protected:
  fs::path ObjectList() const { return folder_.Path() / "Tarnvale" / "Objects" / "Baleworth.txt"; }
};

// The list file cannot be written: found before anything is stored, so the entries stay as
// they were, and the message names the file.
TEST_F(ObjectImportTest, AListPathThatIsAFolderStoresNothing) {
  const Bytes old = ToBytes("old");
  Bytes archive = BuildArchive({{"a.txt", 320092, 3, 2}, {"Tree.def", 320095, 3, 1}}, kEmptyArchiveBytes + 6);
  PutBytes(archive, kEmptyArchiveBytes, ToBytes("abcold"));
  WriteAll(Archive(), archive);
  fs::create_directories(ObjectList());
  PutInput("Tree.obj", ObjectPackage("Tree", ToBytes("\x43\0\0\0 the new sprite"), Bytes(40, 7), "Tree\t1\r\n"));
  const ProcessResult result = Run({"/Silent", "Tree.obj"});
  EXPECT_EQ(result.standardError.rfind("Cannot write file \"", 0), 0u) << result.standardError;
  EXPECT_NE(result.standardError.find("Baleworth.txt\". "), std::string::npos) << result.standardError;
  EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
  EXPECT_EQ(ReadAll(Archive()), archive);
  EXPECT_TRUE(fs::is_directory(ObjectList()));
  EXPECT_FALSE(fs::exists(lod::JournalPath(Archive())));
  // The backup made before the failure holds what is still the entry's content.
  EXPECT_EQ(ReadAll(Archive() + " Backup/Tree.def"), old);
}

}  // namespace object_import_test
