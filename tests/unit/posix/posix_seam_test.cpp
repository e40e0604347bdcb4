// What only the POSIX side of the OS seam does: Win32 path, sharing and attribute rules on a
// POSIX file system, as other programs and the kernel see them. What both sides promise is
// checked by the contract suite (os_contract_test.cpp).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "opened_handle.h"
#include "os/os.h"
#include "os/posix/path_resolution.h"
#include "support/file_io.h"
#include "support/os_error.h"
#include "temp_folder.h"

namespace posix_seam_test {

namespace fs = std::filesystem;
using os::posix::ResolveNativePath;
using testing_support::Bytes;
using testing_support::Opened;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

// Asks the os and support functions for files in Win32 style and checks the outcome by other
// means: plain reads, fs calls, flock on a separate descriptor, fcntl. Most tests build their own
// temporary folder, open through this helper and wrap the handle in Opened, whose lifetime decides
// how long a sharing lock lasts. The last error is one shared value, so it is read straight after
// the call it belongs to, and often preset first so that a stale code cannot pass.
os::Handle Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                std::uint32_t disposition = os::kOpenExisting) {
  return os::FileOpen(path, access, share, disposition, os::kAttributeNormal);
}

class PathResolutionTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts from this tree alone and may add
  // case variants or replace content without affecting the next. The mixed-case names matter: the
  // tests ask for them in other spellings.
  PathResolutionTest() {
    fs::create_directories(temp.Path() / "Data" / "Sub");
    WriteAll((temp.Path() / "Data" / "H3bitmap.lod").string(), "lod");
  }
  std::string Root() const { return temp.Path().string(); }
  TempFolder temp;
};

TEST_F(PathResolutionTest, ComponentsMissingAsSpeltResolveIgnoringCase) {
  // Resolution matches names but does not normalise. For "\data\sub\" the separators turn into
  // slashes, data and sub take the spelling on disk, and the final separator stays, giving
  // "/Data/Sub/". Dot components are also kept, while the names around them are still matched.
  const std::pair<std::string, std::string> cases[] = {
      {"/Data/H3bitmap.lod", "/Data/H3bitmap.lod"},
      {"\\data\\h3bitmap.lod", "/Data/H3bitmap.lod"},
      {"/DATA/H3BITMAP.LOD", "/Data/H3bitmap.lod"},
      {"\\data\\sub\\", "/Data/Sub/"},
      {"/data/NewFile.Txt", "/Data/NewFile.Txt"},            // new names keep their spelling
      {"/data/New/Deeper/f.BIN", "/Data/New/Deeper/f.BIN"},  // even below a missing folder
      {"/data/./sub/../h3bitmap.lod", "/Data/./Sub/../H3bitmap.lod"},
  };
  for (const auto& [asked, expected] : cases) EXPECT_EQ(ResolveNativePath(Root() + asked), Root() + expected) << asked;
}

TEST_F(PathResolutionTest, RelativePathsResolveFromTheCurrentFolder) {
  // The current folder belongs to the whole process, so both results are stored and the old folder
  // restored before anything is checked. The results stay relative: no root is put in front of
  // them.
  const fs::path previous = fs::current_path();
  fs::current_path(temp.Path());
  const std::string resolved = ResolveNativePath("data\\h3bitmap.lod");
  const std::string missing = ResolveNativePath("data\\Other.lod");
  fs::current_path(previous);
  EXPECT_EQ(resolved, "Data/H3bitmap.lod");
  EXPECT_EQ(missing, "Data/Other.lod");
}

TEST_F(PathResolutionTest, AmongSeveralCaseVariantsTheSmallestNameWins) {
  // With the fixture's file there are now three variants, and the first request matches none
  // exactly. In byte order capitals come before small letters: H3BITMAP.LOD beats h3BITMAP.lod at
  // the first character and H3bitmap.lod at the third.
  WriteAll((temp.Path() / "Data" / "h3BITMAP.lod").string(), "other");
  WriteAll((temp.Path() / "Data" / "H3BITMAP.LOD").string(), "third");
  EXPECT_EQ(ResolveNativePath(Root() + "/data/h3bitmap.LOD"), Root() + "/Data/H3BITMAP.LOD");
  // An exact spelling is always taken as it is.
  EXPECT_EQ(ResolveNativePath(Root() + "/Data/h3BITMAP.lod"), Root() + "/Data/h3BITMAP.lod");
}

TEST_F(PathResolutionTest, FileFunctionsFindAndCreateThroughTheResolution) {
  // Folder and file are both misspelt, so on a case-sensitive file system each function below
  // succeeds only by resolving the path first.
  const std::string lod = Root() + "\\data\\h3bitmap.lod";
  EXPECT_TRUE(support::IsExistingFile(lod));
  EXPECT_EQ(support::ReadFileText(lod), "lod");
  EXPECT_EQ(os::GetAttributes(Root() + "\\DATA\\SUB") & os::kAttributeDirectory, os::kAttributeDirectory);

  support::WriteFileText(Root() + "\\data\\sub\\New.Txt", "new");
  EXPECT_EQ(ReadAll((temp.Path() / "Data" / "Sub" / "New.Txt").string()), ToBytes("new"));
  support::WriteFileText(lod, "replaced");
  EXPECT_EQ(ReadAll((temp.Path() / "Data" / "H3bitmap.lod").string()), ToBytes("replaced"));
  // std::filesystem takes the name literally, so this would find a second folder created beside
  // "Data".
  EXPECT_FALSE(fs::exists(temp.Path() / "data"));
  EXPECT_TRUE(support::CreateFolderTree(Root() + "\\data\\sub\\Inner"));
  EXPECT_TRUE(fs::is_directory(temp.Path() / "Data" / "Sub" / "Inner"));
}

// Other programs see the emulated sharing as ordinary flock locks.
TEST(LockEmulationTest, LocksAreVisibleToIndependentFlockUsers) {
  TempFolder temp;
  const std::string path = temp.File("locked.bin");
  WriteAll(path, "data");
  // A flock lock belongs to the open file description, so this separate open conflicts with the
  // emulated locks even inside one process.
  const int outsider = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(outsider, 0);
  {
    // Sharing nothing takes an exclusive lock even for read access, so the outsider cannot get a
    // shared one. LOCK_NB makes flock fail at once instead of waiting.
    Opened exclusive(Open(path, os::kGenericRead, os::kShareNone));
    ASSERT_TRUE(exclusive.Valid());
    EXPECT_NE(flock(outsider, LOCK_SH | LOCK_NB), 0);
  }
  {
    Opened shared(Open(path, os::kGenericRead, os::kShareRead));
    ASSERT_TRUE(shared.Valid());
    EXPECT_EQ(flock(outsider, LOCK_SH | LOCK_NB), 0);
    // Asking for the exclusive lock converts the outsider's shared one, which the handle's own
    // shared lock prevents. A failed conversion may already have dropped the old lock; the unlock
    // below leaves a known state either way.
    EXPECT_NE(flock(outsider, LOCK_EX | LOCK_NB), 0);
    flock(outsider, LOCK_UN);
  }
  // Success here also proves that both handles gave up their locks at the end of their scopes. The
  // roles are now reversed: the outsider holds the lock and the emulated open must fail.
  ASSERT_EQ(flock(outsider, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(Opened(Open(path, os::kGenericRead, os::kShareRead)).Valid());
  close(outsider);
}

TEST(LockEmulationTest, CreateAlwaysNeverEmptiesALockedFile) {
  TempFolder temp;
  const std::string path = temp.File("locked.bin");
  WriteAll(path, "data");
  Opened reader(Open(path, os::kGenericRead, os::kShareRead));
  // The lock has to be won before the file is emptied. Truncating as part of the open itself would
  // destroy the four bytes before the conflict with the reader was noticed.
  Opened writer(Open(path, os::kGenericWrite, os::kShareNone, os::kCreateAlways));
  EXPECT_FALSE(writer.Valid());
  EXPECT_EQ(ReadAll(path), ToBytes("data"));
}

TEST(PosixFileTest, AFileWithoutTheOwnerWriteBitIsReadOnlyEvenForRoot) {
  TempFolder temp;
  const std::string path = temp.File("readonly.bin");
  WriteAll(path, "keep");
  // Only the owner's bit is removed; whatever the group and others may do does not count for the
  // attribute.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(os::GetAttributes(path), os::kAttributeReadOnly);
  // The kernel lets root write whatever the mode says, so the refusal must come from looking at
  // the mode. For kCreateAlways it must also come before the truncation, as the later read of
  // "keep" shows.
  for (const std::uint32_t disposition : {os::kOpenExisting, os::kOpenAlways, os::kCreateAlways}) {
    os::SetLastErrorCode(0);
    EXPECT_FALSE(Opened(Open(path, os::kGenericWrite, os::kShareNone, disposition)).Valid()) << disposition;
    EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(EACCES)) << disposition;
  }
  EXPECT_TRUE(Opened(Open(path, os::kGenericRead, os::kShareRead)).Valid());
  EXPECT_EQ(ReadAll(path), ToBytes("keep"));

  ASSERT_TRUE(os::SetAttributes(path, os::kAttributeNormal));
  EXPECT_EQ(os::GetAttributes(path), os::kAttributeNormal);
  EXPECT_TRUE(Opened(Open(path, os::kGenericWrite, os::kShareNone)).Valid());
  ASSERT_TRUE(os::SetAttributes(path, os::kAttributeReadOnly));
  // Setting the attribute clears all three write bits, although the owner's alone decides how it
  // is read back.
  const auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  EXPECT_EQ(fs::status(path).permissions() & writeBits, fs::perms::none);
}

TEST(PosixFileTest, OpeningAFolderFailsForEveryAccess) {
  TempFolder temp;
  // POSIX lets a folder be opened for reading, so the read case needs a refusal of its own; its
  // attributes can still be queried.
  for (const std::uint32_t access : {os::kGenericRead, os::kGenericWrite, os::kGenericRead | os::kGenericWrite}) {
    EXPECT_FALSE(Opened(Open(temp.Path().string(), access, os::kShareRead)).Valid()) << access;
    EXPECT_NE(os::LastError(), 0u);
  }
  EXPECT_EQ(os::GetAttributes(temp.Path().string()), os::kAttributeDirectory);
}

// Each kind of file that is not a regular file on a disk, made in the folder given.
struct NonRegularCase {
  const char* name;
  // Returns the path to test. The makers for system files ignore the folder, and a path that does
  // not exist skips the test.
  std::string (*make)(const TempFolder&);
  // Read-only files refuse writers before anything else is looked at.
  bool readOnly = false;
};

std::string MakeFifo(const TempFolder& temp) {
  const std::string path = temp.File("fifo");
  EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
  return path;
}

std::string MakeSocket(const TempFolder& temp) {
  const std::string path = temp.File("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  EXPECT_LT(path.size(), sizeof address.sun_path);
  // std::string::copy adds no terminator. The zeroed address and the byte held back supply it.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);  // the name stays behind as a socket nobody listens on
  return path;
}

void PrintTo(const NonRegularCase& c, std::ostream* out) { *out << c.name; }

class NonRegularFileTest : public testing::TestWithParam<NonRegularCase> {};

// A FIFO would block the open or the read forever; a device never ends or gives nothing; the
// kernel's generated files claim size 0. None is ever opened, for any access or disposition.
TEST_P(NonRegularFileTest, IsRefusedAtOnceForEveryAccess) {
  TempFolder temp;
  const std::string path = GetParam().make(temp);
  if (!fs::exists(fs::symlink_status(path))) GTEST_SKIP() << path << " is not there on this system";
  // A blocking open would hang the whole suite: the alarm ends it instead.
  alarm(60);
  for (const std::uint32_t access : {os::kGenericRead, os::kGenericWrite, os::kGenericRead | os::kGenericWrite}) {
    for (const std::uint32_t disposition : {os::kOpenExisting, os::kOpenAlways}) {
      os::SetLastErrorCode(0);
      EXPECT_FALSE(Opened(Open(path, access, os::kShareRead, disposition)).Valid()) << access << " " << disposition;
      const bool writes = (access & os::kGenericWrite) != 0;
      // The write bit is judged before the kind of file: "proc status" gives EACCES for any access
      // that includes writing and kErrorNotRegularFile for reading alone, while a FIFO gives the
      // latter throughout.
      EXPECT_EQ(os::LastError(), GetParam().readOnly && writes ? EACCES : os::kErrorNotRegularFile)
          << access << " " << disposition;
    }
  }
  try {
    support::ReadFileBytes(path);
    ADD_FAILURE() << "read " << path;
  } catch (const support::EOSError& e) {
    EXPECT_EQ(e.OSErrorCode, os::kErrorNotRegularFile);
    EXPECT_EQ(e.Message(), "System Error.  Code: " + std::to_string(ENOTSUP) + ".\r\nOperation not supported");
  }
  // The alarm is process-wide, so left pending it would kill a later test.
  alarm(0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularFileTest,
    testing::Values(
        NonRegularCase{"fifo", MakeFifo}, NonRegularCase{"socket", MakeSocket},
        NonRegularCase{"device", [](const TempFolder&) { return std::string("/dev/zero"); }},
        NonRegularCase{"proc status", [](const TempFolder&) { return std::string("/proc/self/status"); }, true},
        NonRegularCase{"sysfs file", [](const TempFolder&) { return std::string("/sys/kernel/uevent_seqnum"); }, true}),
    [](const testing::TestParamInfo<NonRegularCase>& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores here, so "proc status" becomes
      // "proc_status". The cast matters because isalnum is undefined for negative values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(PosixFileTest, ARegularFileIsOpenedBlocking) {
  TempFolder temp;
  const std::string path = temp.File("regular.bin");
  WriteAll(path, "data");
  Opened file(Open(path, os::kGenericRead | os::kGenericWrite, os::kShareNone));
  ASSERT_TRUE(file.Valid());
  // On this side the handle is the file descriptor itself, so fcntl can read its flags directly.
  EXPECT_EQ(fcntl(static_cast<int>(file.Get()), F_GETFL) & O_NONBLOCK, 0);
}

TEST(PosixFileTest, ErrorCodesOfMissingAndExistingFiles) {
  TempFolder temp;
  const std::string path = temp.File("file.bin");
  EXPECT_FALSE(Opened(Open(path, os::kGenericRead, os::kShareRead)).Valid());
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  EXPECT_EQ(os::kErrorFileNotFound, 2u);  // the code messages show for a missing file
  EXPECT_EQ(os::GetAttributes(path), os::kInvalidAttributes);
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);

  EXPECT_TRUE(Opened(Open(path, os::kGenericWrite, os::kShareNone, os::kCreateNew)).Valid());
  EXPECT_FALSE(Opened(Open(path, os::kGenericWrite, os::kShareNone, os::kCreateNew)).Valid());
  EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  // A path below a regular file reports a missing path, not a missing file.
  EXPECT_EQ(os::GetAttributes(path + "\\inner"), os::kInvalidAttributes);
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
}

TEST(PosixFileTest, SizesBeyond32BitsCarryTheHighPartAndAreRefusedForWholeReads) {
  TempFolder temp;
  const std::string path = temp.File("sparse.bin");
  WriteAll(path, "");
  struct Case {
    std::uint64_t size;
    std::uint32_t low;
    std::uint32_t high;
  };
  // The first size has a low half equal to kInvalidFileSize. The second is 4 GiB plus 5, so a
  // reader looking at the low half alone would take 5 bytes for the whole file. The third is one
  // more than a signed 32-bit number holds.
  for (const Case& c :
       {Case{0xFFFFFFFFull, 0xFFFFFFFFu, 0}, Case{0x100000005ull, 5, 1}, Case{0x80000000ull, 0x80000000u, 0}}) {
    fs::resize_file(path, c.size);
    Opened file(Open(path, os::kGenericRead, os::kShareRead));
    ASSERT_TRUE(file.Valid());
    // Both presets must be overwritten: the high part in every case, and the error with 0 where
    // the low half alone looks like a failure.
    os::SetLastErrorCode(99);
    std::uint32_t high = 123;
    EXPECT_EQ(os::FileSize(file.Get(), &high), c.low);
    EXPECT_EQ(high, c.high);
    if (c.low == os::kInvalidFileSize) {
      EXPECT_EQ(os::LastError(), 0u) << "a genuine size, not a failure";
    }
    try {
      support::ReadFileBytes(path);
      ADD_FAILURE() << "read " << c.size << " bytes";
    } catch (const support::EOSError& e) {
      EXPECT_EQ(e.OSErrorCode, os::kErrorFileTooLarge);
    }
  }
}

TEST(FullPathNameTest, NormalisesDotsSlashesAndRelativePaths) {
  const std::string cwd = fs::current_path().string();
  // The work is on the text alone, so none of these names need exist. Going above the root stays
  // at the root, and a final slash is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"/a/./b/../c", "/a/c"},
      {"\\a\\b\\..\\..\\c.txt", "/c.txt"},
      {"/a//b", "/a/b"},
      {"/a/b/", "/a/b/"},
      {"/..", "/"},
      {"/", "/"},
      {"x\\y.lod", cwd + "/x/y.lod"},
      {"./x/../y", cwd + "/y"},
      {".", cwd},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(os::FullPathName(path), expected) << path;
  // An empty path stays empty, whereas "." becomes the current folder.
  EXPECT_EQ(os::FullPathName(""), "");
}

}  // namespace posix_seam_test
