// Replacing a file on POSIX: the path holds the old file or the whole new one, whatever
// happens; read-only files and what is not a regular file are refused; no private file stays.
// The file-size limit makes a write fail part way; with SIGXFSZ left at its default it kills
// the writer part way instead.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "os/os.h"
#include "size_limit_posix.h"
#include "support/private_file.h"
#include "temp_folder.h"

namespace replace_file_test {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::EntryNames;
using testing_support::kFileSizeLimit;
using testing_support::PastTheLimit;
using testing_support::ReadAll;
using testing_support::RunBeyondTheSizeLimit;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

// The error of the replacement, 0 on success.
int Replace(const std::string& path, const Bytes& bytes,
            support::ReadOnlyTarget readOnly = support::ReadOnlyTarget::Refuse) {
  os::SetLastErrorCode(0);
  if (support::ReplaceFileWith(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()), readOnly)) return 0;
  return static_cast<int>(os::LastError());
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

bool FolderTakesUnnamedFiles(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// A replacement four times the limit, so that its write passes it.
int ReplaceBeyondTheLimit(const std::string& path, PastTheLimit outcome) {
  const Bytes content(4 * kFileSizeLimit, 'x');
  return RunBeyondTheSizeLimit(outcome, [&] { return Replace(path, content); });
}

class ReplaceFileTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp.File(name); }
  TempFolder temp;
};

// The rename needs no write bit on the old file, so its mode is never touched.
TEST_F(ReplaceFileTest, AReadOnlyFileIsRefusedAndKeepsItsContentAndModeUnlessItMayBeReplaced) {
  const std::string path = Path("readonly.bin");
  WriteAll(path, "keep");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(Replace(path, ToBytes("new")), static_cast<int>(os::kErrorAccessDenied));
  EXPECT_EQ(os::kErrorAccessDenied, static_cast<std::uint32_t>(EACCES));
  EXPECT_EQ(ReadAll(path), ToBytes("keep"));
  EXPECT_EQ(ModeOf(path), S_IFREG | 0444);
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"readonly.bin"});

  ASSERT_EQ(Replace(path, ToBytes("new"), support::ReadOnlyTarget::Replace), 0);
  EXPECT_EQ(ReadAll(path), ToBytes("new"));
  EXPECT_NE(ModeOf(path) & S_IWUSR, 0u) << "the new file is not write-protected";
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"readonly.bin"});
}

TEST_F(ReplaceFileTest, WhatIsNotARegularFileIsRefused) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
  // A FIFO opened for writing would block: the alarm ends the suite instead.
  alarm(60);
  EXPECT_EQ(Replace(Path("folder"), ToBytes("new")), EISDIR);
  EXPECT_EQ(Replace(Path("fifo"), ToBytes("new")), static_cast<int>(os::kErrorNotRegularFile));
  alarm(0);
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_EQ(EntryNames(temp.Path()), (std::vector<std::string>{"fifo", "folder"}));
}

// A link at the path is replaced itself, as Windows replaces a link it moves a file onto; what
// it leads to keeps its content and its mode, even when it is read-only and the replacement may
// replace read-only files.
TEST_F(ReplaceFileTest, ALinkAtThePathIsReplacedByTheFileAndWhatItLeadsToStaysAsItWas) {
  fs::create_directory(Path("elsewhere"));
  const std::string target = Path("elsewhere/target.bin");
  const std::string readOnly = Path("elsewhere/readonly.bin");
  WriteAll(target, "target");
  WriteAll(readOnly, "protected");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const struct {
    const char* link;
    std::string leadsTo;
  } links[] = {
      {"to a file", target},
      {"to a read-only file", readOnly},
      {"to a folder", Path("elsewhere")},
      {"dangling", Path("elsewhere/nothing")},
  };
  for (const auto readOnlyTarget : {support::ReadOnlyTarget::Refuse, support::ReadOnlyTarget::Replace}) {
    for (const auto& c : links) {
      SCOPED_TRACE(c.link);
      const std::string link = Path("link");
      fs::create_symlink(c.leadsTo, link);
      ASSERT_EQ(Replace(link, ToBytes("new"), readOnlyTarget), 0);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
      EXPECT_EQ(ReadAll(link), ToBytes("new"));
      fs::remove(link);
    }
  }
  EXPECT_EQ(ReadAll(target), ToBytes("target"));
  EXPECT_EQ(ReadAll(readOnly), ToBytes("protected"));
  EXPECT_EQ(ModeOf(readOnly), S_IFREG | 0444);
  EXPECT_EQ(EntryNames(Path("elsewhere")), (std::vector<std::string>{"readonly.bin", "target.bin"}));
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"elsewhere"});
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheOldFileAndNothingElse) {
  const std::string path = Path("backup.bin");
  WriteAll(path, "old");
  EXPECT_EQ(ReplaceBeyondTheLimit(path, PastTheLimit::WriteFails), EFBIG);
  EXPECT_EQ(os::kErrorFileTooLarge, static_cast<std::uint32_t>(EFBIG));
  EXPECT_EQ(ReadAll(path), ToBytes("old"));
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"backup.bin"});
  // A missing file stays missing.
  EXPECT_EQ(ReplaceBeyondTheLimit(Path("new.bin"), PastTheLimit::WriteFails), EFBIG);
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"backup.bin"});
}

TEST_F(ReplaceFileTest, AWriterKilledPartWayLeavesTheOldFile) {
  const std::string path = Path("backup.bin");
  WriteAll(path, "old");
  EXPECT_EQ(ReplaceBeyondTheLimit(path, PastTheLimit::WriterIsKilled), SIGXFSZ);
  EXPECT_EQ(ReadAll(path), ToBytes("old"));
  // The bytes are written before the file has any name where the file system allows it.
  if (FolderTakesUnnamedFiles(temp.Path())) {
    EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"backup.bin"});
  }
}

}  // namespace replace_file_test
