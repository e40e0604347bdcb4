// Object packages dropped on the tool: three entries in the bitmap or the sprite archive, and
// one line in the map editor's object list file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "object_package_builder.h"
#include "os/os.h"
#include "tool_fixture.h"

namespace object_route_test {

using namespace testing_support;
namespace fs = std::filesystem;
using namespace std::string_literals;

// A DEF's first four bytes are its entry type.
const Bytes kDef = ToBytes("\x43\0\0\0 frames of a tree sprite, frames of a tree sprite"s);
const Bytes kMask = {1, 2, 0, 0, 0, 0, 0x80, 0xFF};
const std::string kHeader = "Object String\tPos\tRandom\r\n1\r\n";
constexpr std::int32_t kDefType = 0x43;
constexpr std::int32_t kMaskType = 79;

class ObjectRouteTest : public ToolFixture {
 protected:
  std::string SpriteArchive() const { return folder_.File("h3sprite.lod"); }
  fs::path ObjectList() const { return folder_.Path() / "Tarnvale" / "Objects" / "Baleworth.txt"; }
  void CreateSpriteArchive() const { WriteAll(SpriteArchive(), BuildArchive({}, kEmptyArchiveBytes)); }
  std::string PutPackage(const std::string& name, const std::string& line) const {
    return PutInput(name + ".obj", ObjectPackage(name, kDef, kMask, line));
  }
  std::string Failure(const std::string& input) const {
    const ProcessResult result = Run({"/Silent", input});
    EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
    return result.standardError;
  }

  // The object's three entries, and nothing else, with their types and data.
  static void ExpectObjectEntries(const std::string& archivePath, const std::string& name) {
    const ParsedArchive archive = ParseArchiveFile(archivePath);
    ASSERT_EQ(CheckArchive(archive), "");
    ASSERT_EQ(archive.entries.size(), 3u) << archivePath;
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {name + ".def", kDefType}, {name + ".msg", kMaskType}, {name + ".msk", kMaskType}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const ParsedEntry& entry = archive.entries[i];
      EXPECT_EQ(entry.name, expected[i].first);
      EXPECT_EQ(entry.type, expected[i].second) << entry.name;
      EXPECT_EQ(EntryData(archive, entry), i == 0 ? kDef : kMask) << entry.name;
    }
  }
  static void ExpectEmptyArchive(const std::string& archivePath) {
    EXPECT_EQ(ReadAll(archivePath), BuildArchive({}, kEmptyArchiveBytes)) << archivePath;
  }
};

TEST_F(ObjectRouteTest, EntriesGoIntoTheSpriteArchiveBesideTheBitmapArchive) {
  CreateSpriteArchive();
  Store(PutPackage("Tree", "Tree line\r\n"));
  ExpectObjectEntries(SpriteArchive(), "Tree");
  ExpectEmptyArchive(Archive());
}

TEST_F(ObjectRouteTest, WithoutTheSpriteArchiveEntriesGoIntoTheBitmapArchive) {
  Store(PutPackage("Tree", "Tree line\r\n"));
  ExpectObjectEntries(Archive(), "Tree");
  EXPECT_FALSE(fs::exists(SpriteArchive()));
}

TEST_F(ObjectRouteTest, AToolOfAnotherNameKeepsToItsOwnArchive) {
  CreateSpriteArchive();
  const std::string other = InstallTool(folder_, "other");
  PutPackage("Tree", "Tree line\r\n");
  const ProcessResult result = RunProcess(other, {"/Silent", "Tree.obj"}, WorkFolder());
  EXPECT_EQ(result.standardError, "");
  ExpectObjectEntries(folder_.File("other.lod"), "Tree");
  ExpectEmptyArchive(SpriteArchive());
  EXPECT_FALSE(fs::exists(Archive()));
}

TEST_F(ObjectRouteTest, TheObjectListIsCreatedWithItsHeaderThenAppendedTo) {
  Store(PutPackage("Tree", "Tree\t1 2\t0\r\n"));
  EXPECT_EQ(Text(ReadAll(ObjectList().string())), kHeader + "Tree\t1 2\t0\r\n");
  // A line after one without a line break starts on a line of its own; an object imported
  // again, its line byte for byte in the list, is not listed twice.
  Store(PutPackage("Bush", "Bush without line end"));
  Store(PutPackage("Rock", "Rock"));
  Store(PutPackage("Tree", "Tree\t1 2\t0\r\n"));
  Store(PutPackage("Bush", "Bush without line end"));
  EXPECT_EQ(Text(ReadAll(ObjectList().string())), kHeader + "Tree\t1 2\t0\r\nBush without line end\r\nRock");
  // Only a whole line counts: the end of another line is no listing of this object.
  Store(PutPackage("Rock", "line end"));
  EXPECT_EQ(Text(ReadAll(ObjectList().string())),
            kHeader + "Tree\t1 2\t0\r\nBush without line end\r\nRock\r\nline end");
}

TEST_F(ObjectRouteTest, AnExistingObjectListIsAppendedToAsItIsEvenWhenWriteProtected) {
  fs::create_directories(ObjectList().parent_path());
  WriteAll(ObjectList().string(), std::string("no header here\n"));
  os::SetAttributes(ObjectList().string(), os::kAttributeReadOnly);
  Store(PutPackage("Tree", "Tree line"));
  EXPECT_EQ(Text(ReadAll(ObjectList().string())), "no header here\nTree line");
}

TEST_F(ObjectRouteTest, ReplacedEntriesAreBackedUpBesideTheArchiveTheyLeave) {
  Bytes sprites = BuildArchive({{"Tree.def", 320092, 3, 1}, {"Tree.msg", 320095, 3, 79}, {"Tree.msk", 320098, 3, 79}},
                               kEmptyArchiveBytes + 9);
  PutBytes(sprites, kEmptyArchiveBytes, ToBytes("oldmsgmsk"));
  WriteAll(SpriteArchive(), sprites);
  Store(PutPackage("Tree", "line"));
  ExpectObjectEntries(SpriteArchive(), "Tree");
  const fs::path backups = SpriteArchive() + " Backup";
  EXPECT_EQ(Text(ReadAll((backups / "Tree.def").string())), "old");
  EXPECT_EQ(Text(ReadAll((backups / "Tree.msg").string())), "msg");
  EXPECT_EQ(Text(ReadAll((backups / "Tree.msk").string())), "msk");
  EXPECT_FALSE(fs::exists(Archive() + " Backup"));
}

TEST_F(ObjectRouteTest, NoBackupReplacesTheEntriesWithoutBackups) {
  CreateSpriteArchive();
  Store(PutPackage("Tree", "one"));
  PutInput("Tree.obj", ObjectPackage("Tree", kMask, kDef, "two"));
  EXPECT_EQ(Run({"/Silent", "/NOBACKUP", "Tree.obj"}).standardError, "");
  const ParsedArchive archive = ParseArchiveFile(SpriteArchive());
  ASSERT_EQ(archive.entries.size(), 3u);
  EXPECT_EQ(EntryData(archive, archive.entries[0]), kMask);
  EXPECT_FALSE(fs::exists(SpriteArchive() + " Backup"));
}

// "<12 characters>.def" is 16 characters: the first store fails, and the list file is not
// touched since it comes after all three.
TEST_F(ObjectRouteTest, ATwelveCharacterNameStoresNothingAndLeavesTheListAlone) {
  Store(PutPackage("Tree", "Tree line"));
  const Bytes archiveBefore = ReadAll(Archive());
  const Bytes listBefore = ReadAll(ObjectList().string());
  const std::string message = Failure(PutPackage("TwelveLetter", "Twelve line"));
  EXPECT_EQ(message.rfind("File name length must not exceed 15 symbols", 0), 0u) << message;
  EXPECT_EQ(ReadAll(Archive()), archiveBefore);
  EXPECT_EQ(ReadAll(ObjectList().string()), listBefore);
}

// A package that cannot be unpacked is refused before anything is switched, backed up or
// stored.
TEST_F(ObjectRouteTest, APackageThatDoesNotUnpackChangesNothing) {
  CreateSpriteArchive();
  Store(PutPackage("Tree", "Tree line"));
  const Bytes spritesBefore = ReadAll(SpriteArchive());
  const Bytes listBefore = ReadAll(ObjectList().string());
  const Bytes intact = ObjectPackage("Tree", kMask, kDef, "new line");
  struct Damage {
    std::string label;
    Bytes package;
    std::string message;
  };
  Bytes cutShort = intact;
  cutShort[cutShort.size() - 16] = 0xFF;  // the mask's size, now far beyond what its stream holds
  const std::vector<Damage> damages = {
      {"no dot", ToBytes("no dot here, just bytes"), "The object package holds no \".\""},
      {"too short", Bytes(intact.begin(), intact.begin() + 27), "The object package of 27 bytes is too short"},
      {"mask cut short", cutShort, "The object package's mask member unpacks to fewer than"},
  };
  for (const Damage& damage : damages) {
    PutInput("Tree.obj", damage.package);
    const std::string message = Failure("Tree.obj");
    EXPECT_EQ(message.rfind(damage.message, 0), 0u) << damage.label << ": " << message;
    EXPECT_EQ(ReadAll(SpriteArchive()), spritesBefore) << damage.label;
    ExpectEmptyArchive(Archive());
    EXPECT_FALSE(fs::exists(SpriteArchive() + " Backup")) << damage.label;
    EXPECT_EQ(ReadAll(ObjectList().string()), listBefore) << damage.label;
  }
}

// The name comes from the package. With a zero byte in it, the stored name would end early and
// another entry would be replaced; Windows refuses control bytes in the backups' file names; a
// folder delimiter would file the backups elsewhere.
TEST_F(ObjectRouteTest, ANameThatIsNoPlainFileNameIsRefused) {
  for (const std::string& name : {"up\\x"s, "up/x"s, "a\x01"s, "a\0b"s}) {
    PutInput("Tree.obj", ObjectPackage({Member(name + ".def", kDef), Member(name + ".msk", kMask),
                                        Member(name + ".txt", "line"s)}));
    const std::string message = Failure("Tree.obj");
    EXPECT_EQ(message.rfind("The object package's name is not a plain file name", 0), 0u) << message;
    ExpectEmptyArchive(Archive());
    EXPECT_FALSE(fs::exists(ObjectList()));
  }
}

// Found whatever their letter case: the sprite archive, and the folders of the list file.
TEST_F(ObjectRouteTest, SpriteArchiveAndListFoldersAreFoundInAnyLetterCase) {
  WriteAll(folder_.File("H3sprite.lod"), BuildArchive({}, kEmptyArchiveBytes));
  fs::create_directories(folder_.Path() / "TARNVALE" / "objects");
  Store(PutPackage("Tree", "Tree line"));
  Store(PutPackage("Bush", "Bush line"));
  const ParsedArchive sprites = ParseArchiveFile(folder_.File("H3sprite.lod"));
  EXPECT_EQ(sprites.entries.size(), 6u);
  ExpectEmptyArchive(Archive());
  std::vector<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(folder_.Path())) {
    names.push_back(fs::relative(item.path(), folder_.Path()).generic_string());
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {"H3sprite.lod",
                                             "ReadMe.txt",
                                             "TARNVALE",
                                             "TARNVALE/objects",
                                             "TARNVALE/objects/Baleworth.txt",
                                             "h3bitmap" + ExecutableSuffix(),
                                             "h3bitmap.lod",
                                             "work",
                                             "work/Bush.obj",
                                             "work/Tree.obj"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Text(ReadAll((folder_.Path() / "TARNVALE" / "objects" / "Baleworth.txt").string())),
            kHeader + "Tree line\r\nBush line");
}

}  // namespace object_route_test
