/*
 * Checks the whole-file helpers on real files in a temporary folder: existence tests, folder
 * creation, reading, overwriting, creating, replacing and appending. Paths go in with backslashes,
 * and results are checked through std::filesystem and the test helpers rather than the functions
 * under test. Failures are caught by FailureOf, which hands back the EOSError so that its code,
 * message and path can be compared. Many tests also look at what is left on disk, since a refused
 * write must leave the old content and no extra files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "os/os.h"
#include "rtl/file_stream.h"
#include "rtl/sys_error.h"
#include "support/file_io.h"
#include "support/os_error.h"
#include "temp_folder.h"

namespace file_io_test {

namespace fs = std::filesystem;
using support::EOSError;
using support::TByteDynArray;
using testing_support::Bytes;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

// Writing a read-only file is refused with the platform's "access denied".
#ifdef _WIN32
constexpr std::uint32_t kAccessDenied = 5;
#else
constexpr std::uint32_t kAccessDenied = 13;
#endif

// Takes the write bit from owner, group and others alike and leaves the other permissions as they
// were. On Windows this comes down to the read-only attribute.
void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Windows leaves the refusal to the file system: Wine running as root lets writers through.
bool ReadOnlyFilesRefuseWriters(const TempFolder& temp) {
  const std::string probe = temp.File("probe.bin");
  WriteAll(probe, "x");
  MakeReadOnly(probe);
  // Opens the existing file for writing without creating or truncating it, so the attempt shows
  // just whether the file system enforces the attribute.
  const os::Handle handle =
      os::FileOpen(probe, os::kGenericWrite, os::kShareNone, os::kOpenExisting, os::kAttributeNormal);
  if (handle != os::kInvalidHandle) os::FileClose(handle);
  // Write permission comes back before the removal, because Windows does not delete a read-only
  // file.
  fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
  fs::remove(probe);
  return handle == os::kInvalidHandle;
}

// Looks at the permission bit and does not try to open the file, so the answer does not depend on
// who runs the test.
bool IsWritable(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Lists files and folders at all depths below the folder, but not the folder itself, so a leftover
// temporary file shows up as an extra element.
std::vector<fs::path> Listing(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.push_back(entry.path());
  return entries;
}

// Runs the call, which must fail with EOSError, and gives the failure.
template <class Call>
EOSError FailureOf(Call&& call) {
  try {
    call();
  } catch (const EOSError& e) {
    return e;
  }
  // Records the failure but does not stop the test. The caller goes on with code 0, which the
  // checks for a non-zero code also reject.
  ADD_FAILURE() << "no EOSError";
  return EOSError("", 0);
}

// The framework builds a new fixture for each test, so each one starts with its own temporary
// folder.
class FileIoTest : public testing::Test {
 protected:
  TempFolder temp;
};

TEST_F(FileIoTest, IsExistingFileIsTrueForFilesOnly) {
  WriteAll(temp.File("file.bin"), "x");
  fs::create_directory(temp.Path() / "folder");
  const std::pair<std::string, bool> cases[] = {
      {temp.File("file.bin"), true},
      {temp.File("folder"), false},
      {temp.File("missing.bin"), false},
      {temp.File("missing\\inner.bin"), false},
      {temp.File("file.bin\\inner.bin"), false},  // a file used as a folder
      {"", false},
  };
  for (const auto& [path, expected] : cases) {
    // Starts as the wrong answer, so a call that throws cannot pass the comparison by chance.
    bool result = !expected;
    EXPECT_NO_THROW(result = support::IsExistingFile(path)) << path;
    EXPECT_EQ(result, expected) << path;
  }
}

TEST_F(FileIoTest, IsExistingFileSeesAFileHeldExclusively) {
  const std::string path = temp.File("held.bin");
  WriteAll(path, "x");
  // Nobody else can open the file while this stream lives, so the existence test must not depend
  // on opening it.
  rtl::TFileStream held(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  EXPECT_TRUE(support::IsExistingFile(path));
}

TEST_F(FileIoTest, CreateFolderTreeMakesEveryMissingLevel) {
  const std::string deep = temp.File("one\\two\\three");
  EXPECT_TRUE(support::CreateFolderTree(deep));
  EXPECT_TRUE(fs::is_directory(temp.Path() / "one" / "two" / "three"));
  // A trailing slash names the same folder.
  EXPECT_TRUE(support::CreateFolderTree(temp.File("four\\five\\")));
  EXPECT_TRUE(fs::is_directory(temp.Path() / "four" / "five"));
}

TEST_F(FileIoTest, CreateFolderTreeCreatesNothingWhenThereIsNothingToDo) {
  fs::create_directory(temp.Path() / "existing");
  // Comparing the listing before and after shows that a true result for an existing folder or an
  // empty path comes without side effects.
  const auto before = Listing(temp.Path());
  EXPECT_TRUE(support::CreateFolderTree(temp.File("existing")));
  EXPECT_TRUE(support::CreateFolderTree(""));
  EXPECT_EQ(Listing(temp.Path()), before);
}

TEST_F(FileIoTest, CreateFolderTreeFailsWhereAFileBlocksThePath) {
  WriteAll(temp.File("file"), "x");
  // The file blocks the path once as its last part and once in the middle. Both give false instead
  // of an exception, and the file stays a file.
  EXPECT_FALSE(support::CreateFolderTree(temp.File("file")));
  EXPECT_FALSE(support::CreateFolderTree(temp.File("file\\sub")));
  EXPECT_TRUE(fs::is_regular_file(temp.Path() / "file"));
}

// A folder that cannot be made: the failure reported is the one its creation met, not what a
// look at the path afterwards says. The creation's own code comes from trying it alone.
TEST_F(FileIoTest, AFolderThatCannotBeMadeReportsItsOwnFailure) {
  WriteAll(temp.File("file"), "x");
  std::vector<std::pair<std::string, std::string>> cases = {
      {"a regular file in the folder's place", "file"},
  };
#ifndef _WIN32
  // mkdir finds the name taken, while a look through the link finds nothing.
  fs::create_symlink("nowhere", temp.Path() / "dangling");
  cases.emplace_back("a dangling link in the folder's place", "dangling");
#endif
  for (const auto& [name, blockedName] : cases) {
    SCOPED_TRACE(name);
    const std::string& blocked = blockedName;  // a lambda below takes it, which a binding cannot be in clang 14
    // The creation is tried on its own first, and its error code is read at once, before another
    // system call can overwrite it. The dangling link tells the two codes apart: creating the
    // folder reports that the name exists, while looking through the link reports that nothing is
    // there.
    ASSERT_FALSE(os::MakeDirectory(temp.File(blocked)));
    const std::uint32_t creationError = os::LastError();
    // The blocked name is the parent of "sub", so the write fails while making folders and does
    // not get as far as the file.
    const EOSError e = FailureOf([&] { support::WriteFileBytes(temp.File(blocked + "\\sub\\f.bin"), {1}); });
    EXPECT_EQ(e.OSErrorCode, creationError);
    EXPECT_NE(e.OSErrorCode, 0u);
  }
}

TEST_F(FileIoTest, ReadGivesTheWholeContent) {
  // Besides empty and large contents, this has the bytes that text mode could change or stop at:
  // 13 and 10 for line ends, 26 for end of file, and 0 for the end of a string.
  const std::vector<Bytes> contents = {{}, ToBytes("a"), {0, 13, 10, 26, 0, 255}, testing_support::RandomBytes(200000)};
  for (const Bytes& content : contents) {
    const std::string path = temp.File("read.bin");
    WriteAll(path, content);
    EXPECT_EQ(support::ReadFileBytes(path), content) << content.size();
    EXPECT_EQ(support::ReadFileText(path), std::string(content.begin(), content.end())) << content.size();
  }
}

TEST_F(FileIoTest, ReadingAMissingFileFailsWithCodeTwo) {
  const std::string path = temp.File("missing.bin");
  for (const EOSError& e :
       {FailureOf([&] { support::ReadFileBytes(path); }), FailureOf([&] { support::ReadFileText(path); })}) {
    // Code 2 means a missing file on both Windows and POSIX systems, so no platform switch is
    // needed.
    EXPECT_EQ(e.OSErrorCode, 2u);
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\n" + rtl::SysErrorMessage(2));
    EXPECT_NE(e.Address(), nullptr);
  }
  // Opening for reading must not create the file as a side effect.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileIoTest, ReadingAFolderFails) {
  fs::create_directory(temp.Path() / "folder");
  EXPECT_THROW(support::ReadFileBytes(temp.File("folder")), EOSError);
  EXPECT_THROW(support::ReadFileText(temp.File("folder")), EOSError);
}

TEST_F(FileIoTest, ReadingSharesWithReadersButNotWithAnExclusiveHolder) {
  const std::string path = temp.File("shared.bin");
  WriteAll(path, "content");
  {
    // This stream keeps writers out but allows readers. It is closed at the end of the block,
    // since the exclusive open that follows could not succeed beside it.
    rtl::TFileStream reader(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    EXPECT_EQ(support::ReadFileText(path), "content");
  }
  rtl::TFileStream holder(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  EXPECT_THROW(support::ReadFileBytes(path), EOSError);
}

TEST_F(FileIoTest, WriteReplacesTheContentExactly) {
  const std::string path = temp.File("write.bin");
  // Longer than what is written next, so a write that did not truncate would leave the end of this
  // text behind.
  WriteAll(path, "a much longer content that must not survive");
  const Bytes bytes = {1, 0, 2};
  support::WriteFileBytes(path, bytes);
  EXPECT_EQ(ReadAll(path), bytes);

  support::WriteFileText(path, "text\r\n");
  EXPECT_EQ(ReadAll(path), ToBytes("text\r\n"));

  // The length decides, not the end of the string: 3 of the 6 characters are written. With length
  // 0 the file is still emptied.
  support::WriteFileBuffer(path, "abcdef", 3);
  EXPECT_EQ(ReadAll(path), ToBytes("abc"));

  support::WriteFileBuffer(path, "abcdef", 0);
  EXPECT_EQ(ReadAll(path), Bytes{});
}

TEST_F(FileIoTest, WritersCreateMissingFolders) {
  // Each writer gets folders of its own with at least two missing levels, so none can profit from
  // folders made by an earlier call.
  support::WriteFileBytes(temp.File("dir\\new\\deeper\\f.bin"), {7, 8});
  EXPECT_EQ(ReadAll((temp.Path() / "dir" / "new" / "deeper" / "f.bin").string()), (Bytes{7, 8}));

  EXPECT_TRUE(support::WriteNewFileBytes(temp.File("new1\\new2\\g.bin"), {9}));
  EXPECT_EQ(ReadAll((temp.Path() / "new1" / "new2" / "g.bin").string()), Bytes{9});

  support::ReplaceFileBytes(temp.File("rep1\\rep2\\r.bin"), {6});
  EXPECT_EQ(ReadAll((temp.Path() / "rep1" / "rep2" / "r.bin").string()), Bytes{6});

  support::AppendFileText(temp.File("app1\\app2\\h.txt"), "hi");
  EXPECT_EQ(ReadAll((temp.Path() / "app1" / "app2" / "h.txt").string()), ToBytes("hi"));
}

TEST_F(FileIoTest, WritingAReadOnlyFileIsRefusedAndLeavesItAlone) {
  if (!ReadOnlyFilesRefuseWriters(temp)) GTEST_SKIP() << "this file system lets writers into read-only files";
  const std::string path = temp.File("readonly.bin");
  WriteAll(path, "keep");
  MakeReadOnly(path);
  const EOSError e = FailureOf([&] { support::WriteFileText(path, "new"); });
  EXPECT_EQ(e.OSErrorCode, kAccessDenied);
  EXPECT_EQ(e.Message(), support::OSErrorMessage(kAccessDenied));
  EXPECT_EQ(ReadAll(path), ToBytes("keep"));
  // A write of no bytes must be refused too: emptying the file would already change it.
  EXPECT_THROW(support::WriteFileBuffer(path, "", 0), EOSError);
  EXPECT_EQ(ReadAll(path), ToBytes("keep"));
}

TEST_F(FileIoTest, WritingAFileInUseFailsWithoutTruncatingIt) {
  const std::string path = temp.File("inuse.bin");
  WriteAll(path, "keep");
  // The reader shares with other readers only, so the writer must be turned away when it opens the
  // file. If the file were truncated before that refusal, "keep" would be lost.
  rtl::TFileStream reader(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  EXPECT_THROW(support::WriteFileText(path, "new"), EOSError);
  EXPECT_EQ(ReadAll(path), ToBytes("keep"));
}

TEST_F(FileIoTest, WriteNewFileBytesNeverTouchesAnExistingFile) {
  const std::string path = temp.File("new.bin");
  EXPECT_TRUE(support::WriteNewFileBytes(path, {1, 2, 3}));
  EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
  // An existing file is an ordinary outcome reported as false, not an exception, and this holds
  // for empty new content as well.
  EXPECT_FALSE(support::WriteNewFileBytes(path, {4}));
  EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
  EXPECT_FALSE(support::WriteNewFileBytes(path, {}));
  EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));

  EXPECT_TRUE(support::WriteNewFileBytes(temp.File("empty.bin"), {}));
  EXPECT_EQ(ReadAll(temp.File("empty.bin")), Bytes{});

  // Existence is what counts, not whether the file could be written.
  MakeReadOnly(path);
  // Starts as true, so the false checked below must come from the call.
  bool written = true;
  EXPECT_NO_THROW(written = support::WriteNewFileBytes(path, {4}));
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
}

// Writers racing to create the same file: one wins and its bytes are all there; the others
// see an existing file, and nothing else is left in the folder.
TEST_F(FileIoTest, NewFileWritersRacingLeaveOneCompleteFile) {
  constexpr int kWriters = 6;
  // The folder "race" does not exist yet, so the threads also compete to create it, and losing
  // that race must not count as a failure.
  const std::string path = temp.File("race\\new.lod");
  std::vector<TByteDynArray> contents;
  // A seed per writer gives contents of equal length but different bytes, so a file mixed from two
  // writers would not match the winner's.
  for (int i = 0; i < kWriters; ++i) contents.push_back(testing_support::RandomBytes(320092, i + 1));
  // Each thread writes its own element. That needs separate objects such as ints; vector<bool>
  // packs its elements together, and neighbouring writes would be a data race.
  std::vector<int> created(kWriters, 0);
  {
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
      // The index is captured by value because the loop goes on changing it. The rest is captured
      // by reference and outlives the threads, which are joined before the block ends.
      writers.emplace_back([&, i] { created[i] = support::WriteNewFileBytes(path, contents[i]) ? 1 : 0; });
    }
    for (std::thread& writer : writers) writer.join();
  }
  // Must stop the test on failure: without a winner, the index computed next would lie past the
  // end of contents.
  ASSERT_EQ(std::count(created.begin(), created.end(), 1), 1);
  const int winner = static_cast<int>(std::find(created.begin(), created.end(), 1) - created.begin());
  EXPECT_EQ(ReadAll((temp.Path() / "race" / "new.lod").string()), contents[winner]);
  EXPECT_EQ(Listing(temp.Path() / "race"), std::vector<fs::path>{temp.Path() / "race" / "new.lod"});
}

// Every replacement leaves exactly the new bytes at the path and no private file beside it.
TEST_F(FileIoTest, ReplaceFileBytesReplacesTheWholeFile) {
  const std::string path = temp.File("backup.bin");
  WriteAll(path, "a much longer content that must not survive");
  // Goes from long to short, to large, to empty and back to short, so both leftovers of a longer
  // file and missing bytes would show.
  const std::vector<Bytes> contents = {{1, 0, 2}, testing_support::RandomBytes(320092), {}, ToBytes("again")};
  for (const Bytes& content : contents) {
    support::ReplaceFileBytes(path, content);
    EXPECT_EQ(ReadAll(path), content) << content.size();
  }
  // With no file at the path, the replacement creates one, even for empty content.
  support::ReplaceFileBytes(temp.File("created.bin"), {});
  EXPECT_EQ(ReadAll(temp.File("created.bin")), Bytes{});
  EXPECT_EQ(Listing(temp.Path()), (std::vector<fs::path>{temp.Path() / "backup.bin", temp.Path() / "created.bin"}));
}

// Unlike the writers that open the file, the replacement refuses a read-only file on every
// system, Wine run as root included.
TEST_F(FileIoTest, ReplaceFileBytesRefusesAReadOnlyFileAndLeavesItAlone) {
  const std::string path = temp.File("readonly.bin");
  WriteAll(path, "keep");
  MakeReadOnly(path);
  const EOSError e = FailureOf([&] { support::ReplaceFileBytes(path, ToBytes("new")); });
  EXPECT_EQ(e.OSErrorCode, kAccessDenied);
  EXPECT_EQ(e.OSErrorCode, os::kErrorAccessDenied);
  EXPECT_EQ(ReadAll(path), ToBytes("keep"));
  // The attribute must survive the refusal, so it may not be cleared on the way. The listing below
  // shows that no private file stays behind either.
  EXPECT_FALSE(IsWritable(path));
  EXPECT_NE(os::GetAttributes(path) & os::kAttributeReadOnly, 0u);
  EXPECT_EQ(Listing(temp.Path()), std::vector<fs::path>{temp.Path() / "readonly.bin"});
}

TEST_F(FileIoTest, ReplaceFileBytesRefusesAFolder) {
  fs::create_directory(temp.Path() / "folder");
  EXPECT_NE(FailureOf([&] { support::ReplaceFileBytes(temp.File("folder"), ToBytes("new")); }).OSErrorCode, 0u);
  EXPECT_EQ(Listing(temp.Path()), std::vector<fs::path>{temp.Path() / "folder"});
}

// Whoever reports a failed write of a backup or an extracted file can say which file or folder
// it was: the one that could not be made, or the file itself.
TEST_F(FileIoTest, FailuresOfTheWholeFileWritersNameTheirPath) {
  WriteAll(temp.File("file"), "x");
  fs::create_directory(temp.Path() / "folder");
  // Keeps its trailing backslash, because a failure to make a folder reports the folder part of
  // the path with the separator still on it.
  const std::string blockedFolder = temp.File("file\\");
  const struct {
    const char* name;
    std::function<void()> write;
    std::string path;
  } cases[] = {
      {"a new file whose folder is a file", [&] { support::WriteNewFileBytes(temp.File("file\\f.bin"), {1}); },
       blockedFolder},
      {"a replacement whose folder is a file", [&] { support::ReplaceFileBytes(temp.File("file\\f.bin"), {1}); },
       blockedFolder},
      {"a replacement of a folder", [&] { support::ReplaceFileBytes(temp.File("folder"), {1}); }, temp.File("folder")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EOSError e = FailureOf(c.write);
    EXPECT_NE(e.OSErrorCode, 0u);
    EXPECT_EQ(e.Path, c.path);
    // The path travels in its own field. The message stays the plain text for the code, so whoever
    // reports the failure decides whether to name the path.
    EXPECT_EQ(e.Message(), support::OSErrorMessage(e.OSErrorCode)) << "the system's text stays as it is";
  }
}

TEST_F(FileIoTest, AppendAddsToTheEnd) {
  const std::string path = temp.File("log.txt");
  WriteAll(path, "one\r\n");
  support::AppendFileText(path, "two\r\n");
  // Seven bytes are "three" and the line end, so "XX" is left out. The call after it has a real
  // buffer but length 0 and must add nothing.
  support::AppendFileBuffer(path, "three\r\nXX", 7);
  support::AppendFileBuffer(path, "ignored", 0);
  EXPECT_EQ(ReadAll(path), ToBytes("one\r\ntwo\r\nthree\r\n"));
}

TEST_F(FileIoTest, AppendClearsTheReadOnlyAttributeFirst) {
  const std::string path = temp.File("readonly.txt");
  WriteAll(path, "one");
  MakeReadOnly(path);
  // Appending succeeds where WriteFileText and ReplaceFileBytes refuse a read-only file, and the
  // file stays writable afterwards.
  support::AppendFileText(path, "two");
  EXPECT_EQ(ReadAll(path), ToBytes("onetwo"));
  EXPECT_TRUE(IsWritable(path));
}

TEST_F(FileIoTest, AppendCreatesAMissingFileEvenWithNothingToAppend) {
  const std::string path = temp.File("created.txt");
  // A null buffer is allowed with length 0, and the file must still come into being.
  support::AppendFileBuffer(path, nullptr, 0);
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(ReadAll(path), Bytes{});
}

}  // namespace file_io_test
