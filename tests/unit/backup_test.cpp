/*
 * Checks how entries of an archive are copied out into a folder beside it, driving a real archive
 * inside a temporary folder and reading the results back from disk. Each fixture test stores
 * entries, asks BackupEntryOrFail for a copy with or without overwrite, then compares the file's
 * bytes, its write protection and the folder's full listing. Raw entries are expected back byte
 * for byte under the name asked for, while picture records become BMP files with the extension
 * changed. Failures are caught through FailureOfBackup, so that the path they carry can be checked
 * too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "bmp_reading.h"
#include "file_bytes.h"
#include "lod/archive/backup.h"
#include "lod/archive/lod.h"
#include "lod/archive/lod_exception.h"
#include "os/os.h"
#include "picture_bytes.h"
#include "support/os_error.h"
#include "temp_folder.h"

namespace backup_test {

using namespace testing_support;
namespace fs = std::filesystem;

class BackupTest : public ::testing::Test {
 protected:
  BackupTest() {
    archive.FileName = folder.File("h3bitmap.lod");
    archive.CreateEmpty();
  }

  // Spelled out here instead of taken from lod::BackupFolder, so the tests check where the files
  // really land.
  fs::path BackupFolder() const { return folder.Path() / "h3bitmap.lod Backup"; }
  std::string Backup(const std::string& name) const { return (BackupFolder() / name).string(); }
  // Everything in the backup folder, so that a stray private file shows.
  std::vector<std::string> BackupFiles() const {
    std::vector<std::string> names;
    // directory_iterator throws when the folder does not exist, so this is for tests in which the
    // folder has been made.
    for (const auto& item : fs::directory_iterator(BackupFolder())) names.push_back(item.path().filename().string());
    // The iterator gives no fixed order; sorting lets the lists be compared with literals.
    std::sort(names.begin(), names.end());
    return names;
  }
  static void WriteProtect(const std::string& path) { os::SetAttributes(path, os::kAttributeReadOnly); }
  static bool IsWriteProtected(const std::string& path) {
    return (os::GetAttributes(path) & os::kAttributeReadOnly) != 0;
  }

  // Declared before the archive, so it is destroyed after it: the archive is gone before its
  // folder is.
  TempFolder folder;
  lod::TLOD archive;
};

// The failure a backup meets names the file or folder it was about, for the callers that report it.
template <class Failure>
Failure FailureOfBackup(lod::TLOD& archive, const std::string& name, bool overwrite) {
  // A success and a failure of another type both end at the logic_error below, which the test
  // framework reports as a failed test. The caught failure is returned by value, so it outlives
  // the handler.
  try {
    archive.BackupEntryOrFail(name, overwrite);
  } catch (const Failure& e) {
    return e;
  } catch (...) {
  }
  throw std::logic_error("the backup did not fail as expected");
}

TEST(BackupFolder, IsTheArchivesFullPathFollowedByBackup) {
  // The result ends in a separator, which is why other tests append a file name to it directly.
  EXPECT_EQ(lod::BackupFolder("C:\\a\\b.lod"), "C:\\a\\b.lod Backup\\");
}

TEST_F(BackupTest, TheFirstBackupOfAnEntryStaysUnlessOverwriteIsGiven) {
  archive.Store(ToBytes("first"), "a.txt");
  // Stored as a.txt but asked for as A.TXT: the lookup ignores case, and the file takes the
  // spelling of the request.
  archive.BackupEntryOrFail("A.TXT", false);
  EXPECT_EQ(ReadAll(Backup("A.TXT")), ToBytes("first")) << "the backup is named as asked, the folder made";

  archive.Store(ToBytes("second"), "a.txt");
  archive.BackupEntryOrFail("A.TXT", false);
  EXPECT_EQ(ReadAll(Backup("A.TXT")), ToBytes("first"));
  archive.BackupEntryOrFail("A.TXT", true);
  EXPECT_EQ(ReadAll(Backup("A.TXT")), ToBytes("second"));
  EXPECT_EQ(BackupFiles(), std::vector<std::string>{"A.TXT"});
}

TEST_F(BackupTest, RawEntriesAreBackedUpAsTheirBytes) {
  // A long run of one byte compresses well and random bytes hardly at all; the backup must hold
  // the original bytes in both cases, and for an entry of no bytes an empty file.
  const Bytes packed(100000, 'p');
  const Bytes noise = RandomBytes(5000);
  archive.Store(packed, "packed.txt");
  archive.Store(noise, "noise");
  archive.Store({}, "empty.txt");
  for (const char* name : {"packed.txt", "noise", "empty.txt"}) archive.BackupEntryOrFail(name, false);
  EXPECT_EQ(ReadAll(Backup("packed.txt")), packed);
  EXPECT_EQ(ReadAll(Backup("noise")), noise);
  EXPECT_TRUE(ReadAll(Backup("empty.txt")).empty());
  EXPECT_EQ(BackupFiles(), (std::vector<std::string>{"empty.txt", "noise", "packed.txt"}));
}

TEST_F(BackupTest, NamesNotInTheArchiveWriteNothingAndMakeNoFolder) {
  archive.Store(ToBytes("x"), "x.txt");
  // A name that is not found is no error, even with overwrite, and neither is one too long to be
  // an entry's name. The folder is made only once there is something to put in it.
  archive.BackupEntryOrFail("y.txt", true);
  archive.BackupEntryOrFail("a-name-far-too-long.txt", true);
  EXPECT_FALSE(fs::exists(BackupFolder()));
}

TEST_F(BackupTest, AWriteProtectedRawBackupIsKeptAndTheOverwriteFails) {
  archive.Store(ToBytes("old"), "a.txt");
  archive.BackupEntryOrFail("a.txt", false);
  WriteProtect(Backup("a.txt"));
  archive.Store(ToBytes("new"), "a.txt");
  // The failed overwrite must leave the old bytes, the read-only attribute and no extra file. A
  // picture's backup behaves differently: there the protected file is replaced.
  EXPECT_EQ(FailureOfBackup<support::EOSError>(archive, "a.txt", true).Path,
            lod::BackupFolder(archive.FileName) + "a.txt");
  EXPECT_EQ(ReadAll(Backup("a.txt")), ToBytes("old"));
  EXPECT_TRUE(IsWriteProtected(Backup("a.txt")));
  EXPECT_EQ(BackupFiles(), std::vector<std::string>{"a.txt"});
}

struct PictureCase {
  const char* name;
  Bytes record;
  std::int32_t type;
  int bitsPerPixel;
};

class PictureBackupTest : public BackupTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureBackupTest, IsABmpFileOfTheRecordsPixelsAndPalette) {
  const PictureCase& c = GetParam();
  archive.StoreTyped(c.record, "VIEW.PCX", c.type);
  archive.BackupEntryOrFail("VIEW.PCX", false);

  // The backup of a picture takes the extension .bmp, in lower case even though the name was asked
  // for in capitals.
  const BmpPicture bmp = ReadBmp(ReadAll(Backup("VIEW.bmp")));
  EXPECT_EQ(bmp.bitsPerPixel, c.bitsPerPixel);
  // The sizes are asserted, not just expected, because the loop indexes by them: pixel (2, 1) is
  // at 1 * 3 + 2 = 5, the last of six.
  ASSERT_EQ(bmp.width, 3);
  ASSERT_EQ(bmp.height, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.pixels[y * 3 + x], RecordPixel(c.record, x, y)) << x << "," << y;
  }
  if (c.bitsPerPixel == 8) {
    ASSERT_EQ(bmp.colourTable.size(), 256u);
    // The third value is 7 * 200 = 1400, which modulo 256 leaves 120.
    EXPECT_EQ(bmp.colourTable[200], (Rgb{200, 55, (7 * 200) % 256}));
  }
}

INSTANTIATE_TEST_SUITE_P(Records, PictureBackupTest,
                         ::testing::Values(PictureCase{"EightBit", EightBitRecord(3, 2), 16, 8},
                                           PictureCase{"TwentyFourBit", TwentyFourBitRecord(3, 2), 17, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupTest, AWriteProtectedPictureBackupIsReplacedWhenOverwriteIsGiven) {
  archive.StoreTyped(TwentyFourBitRecord(3, 2), "view.pcx", 17);
  fs::create_directory(BackupFolder());
  WriteAll(Backup("view.bmp"), ToBytes("an older backup"));
  WriteProtect(Backup("view.bmp"));

  // The file put there by hand counts as the first backup, so without overwrite it stays.
  archive.BackupEntryOrFail("view.pcx", false);
  EXPECT_EQ(ReadAll(Backup("view.bmp")), ToBytes("an older backup"));
  archive.BackupEntryOrFail("view.pcx", true);
  EXPECT_EQ(ReadBmp(ReadAll(Backup("view.bmp"))).width, 3);
  // The new file does not take over the read-only attribute of the one it replaces.
  EXPECT_FALSE(IsWriteProtected(Backup("view.bmp")));
  EXPECT_EQ(BackupFiles(), std::vector<std::string>{"view.bmp"});
}

// Such as a PCX file that another tool stored as it is: kept as its bytes, not lost.
TEST_F(BackupTest, APictureNameHoldingNoPictureRecordIsBackedUpAsItIs) {
  Bytes halfARecord = EightBitRecord(4, 4);
  // Half the bytes cannot hold the picture the record describes, so the entry is kept raw under
  // its own .pcx name although it was stored with picture type 16.
  halfARecord.resize(halfARecord.size() / 2);
  archive.Store(ToBytes("this is not a picture record"), "text.pcx");
  archive.StoreTyped(halfARecord, "half.pcx", 16);
  archive.BackupEntryOrFail("text.pcx", true);
  archive.BackupEntryOrFail("half.pcx", false);
  EXPECT_EQ(ReadAll((BackupFolder() / "text.pcx").string()), ToBytes("this is not a picture record"));
  EXPECT_EQ(ReadAll((BackupFolder() / "half.pcx").string()), halfARecord);
  EXPECT_FALSE(fs::exists(BackupFolder() / "text.bmp"));
  EXPECT_FALSE(fs::exists(BackupFolder() / "half.bmp"));
}

// A folder in a backup's place holds no backup: counting it as the first one would let remove
// drop the entry's only copy.
TEST_F(BackupTest, AFolderInTheBackupsPlaceIsNoBackupAndTheFailureNamesIt) {
  archive.Store(ToBytes("raw"), "a.txt");
  archive.StoreTyped(TwentyFourBitRecord(3, 2), "view.pcx", 17);
  fs::create_directories(Backup("a.txt"));
  fs::create_directories(Backup("view.bmp"));
  for (const auto& [name, file] : {std::pair{"a.txt", "a.txt"}, std::pair{"view.pcx", "view.bmp"}}) {
    SCOPED_TRACE(name);
    const std::string path = lod::BackupFolder(archive.FileName) + file;
    // Without overwrite the refusal is an archive error with the quoted path in its message; with
    // overwrite it is the system's error, which carries the path as a field.
    const std::string kept = FailureOfBackup<lod::ELodException>(archive, name, false).Message();
    EXPECT_NE(kept.find("\"" + path + "\""), std::string::npos) << kept;
    EXPECT_EQ(FailureOfBackup<support::EOSError>(archive, name, true).Path, path);
  }
  // Still empty: nothing was written inside the folders standing in the way, and the listing shows
  // no leftover file beside them.
  EXPECT_TRUE(fs::is_empty(Backup("a.txt")));
  EXPECT_TRUE(fs::is_empty(Backup("view.bmp")));
  EXPECT_EQ(BackupFiles(), (std::vector<std::string>{"a.txt", "view.bmp"}));
}

TEST_F(BackupTest, ABackupFolderThatCannotBeMadeIsNamedByTheFailure) {
  archive.Store(ToBytes("raw"), "a.txt");
  // A plain file takes the folder's name, so the folder cannot be created whichever way overwrite
  // is set.
  WriteAll(BackupFolder().string(), ToBytes("a file in the folder's place"));
  for (const bool overwrite : {false, true}) {
    const support::EOSError e = FailureOfBackup<support::EOSError>(archive, "a.txt", overwrite);
    EXPECT_NE(e.OSErrorCode, 0u);
    // The path is that of the folder, with its closing separator, not that of the entry's file.
    EXPECT_EQ(e.Path, lod::BackupFolder(archive.FileName));
  }
  EXPECT_EQ(ReadAll(BackupFolder().string()), ToBytes("a file in the folder's place"));
}

}  // namespace backup_test
