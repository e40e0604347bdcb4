// Two opens of one file, as the tool and a second run or another program make them: the second
// is let in or refused exactly as Windows decides. The same table runs against the POSIX seam
// natively and against the Win32 seam under Wine, so the emulation is held to the real thing.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "file_bytes.h"
#include "os/os.h"
#include "temp_folder.h"

namespace share_mode_test {

using testing_support::TempFolder;
using testing_support::WriteAll;

constexpr std::uint32_t kRead = os::kGenericRead;
constexpr std::uint32_t kWrite = os::kGenericWrite;
constexpr std::uint32_t kReadWrite = os::kGenericRead | os::kGenericWrite;
constexpr std::uint32_t kShareAll = os::kShareRead | os::kShareWrite;

struct OpenMode {
  std::uint32_t access;
  std::uint32_t share;
};

struct ShareCase {
  const char* name;
  OpenMode first;
  OpenMode second;
  bool secondOpens;
};

void PrintTo(const ShareCase& c, std::ostream* out) { *out << c.name; }

class OpenHandle {
 public:
  explicit OpenHandle(const std::string& path, OpenMode mode)
      : handle_(os::FileOpen(path, mode.access, mode.share, os::kOpenExisting, os::kAttributeNormal)) {}
  ~OpenHandle() {
    if (Valid()) os::FileClose(handle_);
  }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  bool Valid() const { return handle_ != os::kInvalidHandle; }

 private:
  os::Handle handle_;
};

class ShareModeTest : public testing::TestWithParam<ShareCase> {};

TEST_P(ShareModeTest, TheSecondOpenIsDecidedAsOnWindows) {
  const ShareCase& c = GetParam();
  TempFolder temp;
  const std::string path = temp.File("shared.lod");
  WriteAll(path, "data");
  const OpenHandle first(path, c.first);
  ASSERT_TRUE(first.Valid());
  const OpenHandle second(path, c.second);
  EXPECT_EQ(second.Valid(), c.secondOpens);
}

// The modes the tool uses: a store (read-write, sharing nothing), a listing or extraction
// (read, sharing everything), a picture load (read, denying writers); and what other programs
// commonly ask for.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShareModeTest,
    testing::Values(
        ShareCase{"StoreThenListing", {kReadWrite, os::kShareNone}, {kRead, kShareAll}, false},
        ShareCase{"ListingThenStore", {kRead, kShareAll}, {kReadWrite, os::kShareNone}, false},
        ShareCase{"ListingThenListing", {kRead, kShareAll}, {kRead, kShareAll}, true},
        ShareCase{"PictureLoadThenPictureLoad", {kRead, os::kShareRead}, {kRead, os::kShareRead}, true},
        ShareCase{"PictureLoadThenWriterSharingAll", {kRead, os::kShareRead}, {kReadWrite, kShareAll}, false},
        ShareCase{"PictureLoadThenPlainWriter", {kRead, os::kShareRead}, {kWrite, kShareAll}, false},
        ShareCase{"WriterSharingAllThenPictureLoad", {kReadWrite, kShareAll}, {kRead, os::kShareRead}, false},
        ShareCase{"ListingThenPictureLoad", {kRead, kShareAll}, {kRead, os::kShareRead}, true},
        ShareCase{"PictureLoadThenListing", {kRead, os::kShareRead}, {kRead, kShareAll}, true},
        ShareCase{"WriterSharingAllThenReaderSharingAll", {kWrite, kShareAll}, {kRead, kShareAll}, true},
        ShareCase{"WriterSharingAllThenWriterSharingAll", {kReadWrite, kShareAll}, {kReadWrite, kShareAll}, true},
        ShareCase{"ReaderDenyingReadsThenReader", {kRead, os::kShareWrite}, {kRead, kShareAll}, false},
        ShareCase{"ReaderDenyingReadsThenWriter", {kRead, os::kShareWrite}, {kWrite, kShareAll}, true},
        ShareCase{"WriterThenReaderDenyingWrites", {kWrite, kShareAll}, {kRead, os::kShareRead}, false}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

}  // namespace share_mode_test
