// Publishing a new file on POSIX, by both ways there are: the file is at its path complete or
// not at all, never replaces what is there, and a failed write leaves nothing behind. The
// file-size limit makes a write fail part way; with SIGXFSZ left at its default it kills the
// writer part way instead.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "os/os.h"
#include "size_limit_posix.h"
#include "support/file_io.h"
#include "support/os_error.h"
#include "support/private_file.h"
#include "temp_folder.h"

namespace new_file_test {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::EntryNames;
using testing_support::kFileSizeLimit;
using testing_support::PastTheLimit;
using testing_support::ReadAll;
using testing_support::RunBeyondTheSizeLimit;
using testing_support::TempFolder;
using testing_support::WriteAll;

struct Way {
  const char* name;
  int (*publish)(const std::string&, const void*, std::size_t);
  // Only an unnamed file leaves no name behind when its writer is killed.
  bool unnamed;
};

// The publication's error, 0 on success.
template <bool (*Publish)(const std::string&, const void*, std::uint32_t)>
int ErrorOf(const std::string& path, const void* data, std::size_t count) {
  return Publish(path, data, static_cast<std::uint32_t>(count)) ? 0 : static_cast<int>(os::LastError());
}

// The whole-file writer the archive is created with, by the way the folder allows.
int WriteNewFile(const std::string& path, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    return support::WriteNewFileBytes(path, support::TByteDynArray(bytes, bytes + count)) ? 0 : EEXIST;
  } catch (const support::EOSError& e) {
    return static_cast<int>(e.OSErrorCode);
  }
}

bool FolderTakesUnnamedFiles(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

// The publication of `content` at `path` under the file-size limit.
int PublishBeyondTheLimit(const Way& way, const std::string& path, const Bytes& content, PastTheLimit outcome) {
  return RunBeyondTheSizeLimit(outcome, [&] { return way.publish(path, content.data(), content.size()); });
}

class NewFileTest : public testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    unnamed_ = FolderTakesUnnamedFiles(temp.Path());
    if (GetParam().unnamed && !unnamed_) {
      GTEST_SKIP() << "the temporary folder's file system has no unnamed files";
    }
  }
  bool KillLeavesNoName() const { return GetParam().unnamed && unnamed_; }
  std::string Path(const std::string& name) const { return temp.File(name); }
  TempFolder temp;
  bool unnamed_ = false;
};

TEST_P(NewFileTest, NeverReplacesWhatIsThere) {
  WriteAll(Path("file"), "kept");
  fs::create_directory(Path("folder"));
  fs::create_symlink("nowhere", Path("dangling"));
  for (const char* name : {"file", "folder", "dangling"}) {
    EXPECT_EQ(GetParam().publish(Path(name), "new", 3), EEXIST) << name;
  }
  EXPECT_EQ(ReadAll(Path("file")), testing_support::ToBytes("kept"));
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_EQ(EntryNames(temp.Path()).size(), 3u);
}

TEST_P(NewFileTest, AFailedWriteLeavesNothing) {
  const Bytes content(4 * kFileSizeLimit, 'x');
  EXPECT_EQ(PublishBeyondTheLimit(GetParam(), Path("new.lod"), content, PastTheLimit::WriteFails), EFBIG);
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{});
}

TEST_P(NewFileTest, AWriterKilledPartWayLeavesNothingAtThePath) {
  const Bytes content(4 * kFileSizeLimit, 'x');
  EXPECT_EQ(PublishBeyondTheLimit(GetParam(), Path("new.lod"), content, PastTheLimit::WriterIsKilled), SIGXFSZ);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("new.lod"))));
  if (KillLeavesNoName()) {
    EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, NewFileTest,
                         testing::Values(Way{"Unnamed", ErrorOf<support::PublishNewFile>, true},
                                         Way{"PrivateName", ErrorOf<support::PublishUnderPrivateName>, false},
                                         Way{"WriteNewFileBytes", WriteNewFile, true}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace new_file_test
