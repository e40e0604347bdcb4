// The Win32 seam: what the system does must come through unaltered, the edge cases the core
// relies on (a size of exactly 0xFFFFFFFF, sizes past 4 GiB, long paths) included.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "os/os.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace testing_support {
namespace {

class OpenFile {
 public:
  explicit OpenFile(os::Handle handle) : handle_(handle) {}
  ~OpenFile() {
    if (ok()) os::FileClose(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool ok() const { return handle_ != os::kInvalidHandle; }
  os::Handle get() const { return handle_; }

 private:
  os::Handle handle_;
};

os::Handle Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                std::uint32_t disposition = os::kOpenExisting) {
  return os::FileOpen(path, access, share, disposition, os::kAttributeNormal);
}

constexpr std::uint32_t kReadWrite = os::kGenericRead | os::kGenericWrite;
constexpr std::uint32_t kShareBoth = os::kShareRead | os::kShareWrite;

TEST(Win32Seam, SharingIsDecidedByTheSystem) {
  const struct {
    const char* name;
    std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {"readers sharing reads", os::kGenericRead, os::kShareRead, os::kGenericRead, os::kShareRead, true},
      {"writer after a reader that shares only reads", os::kGenericRead, os::kShareRead, os::kGenericWrite,
       kShareBoth, false},
      {"anyone after an exclusive writer", os::kGenericWrite, os::kShareNone, os::kGenericRead, kShareBoth, false},
      {"writer after a reader sharing everything", os::kGenericRead, kShareBoth, os::kGenericWrite, kShareBoth,
       true},
      // The second opener must in turn share what the first already holds.
      {"reader refusing to share with a writer", kReadWrite, kShareBoth, os::kGenericRead, os::kShareRead, false},
  };
  TempFolder folder;
  const std::string path = folder.File("shared.bin");
  WriteAll(path, "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile first(Open(path, c.firstAccess, c.firstShare));
    ASSERT_TRUE(first.ok());
    OpenFile second(Open(path, c.secondAccess, c.secondShare));
    EXPECT_EQ(second.ok(), c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    }
  }
}

TEST(Win32Seam, FailuresCarryTheSystemsErrorCodes) {
  TempFolder folder;
  WriteAll(folder.File("present.txt"), "x");
  const struct {
    const char* name;
    std::string path;
    std::uint32_t disposition;
    std::uint32_t error;
  } cases[] = {
      {"missing file", folder.File("absent.txt"), os::kOpenExisting, os::kErrorFileNotFound},
      {"missing folder", folder.File("no such folder\\a.txt"), os::kOpenExisting, os::kErrorPathNotFound},
      {"new over existing", folder.File("present.txt"), os::kCreateNew, os::kErrorFileExists},
      {"wildcard in name", folder.File("a*b.txt"), os::kCreateAlways, os::kErrorInvalidName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    os::SetLastErrorCode(0);
    OpenFile file(Open(c.path, kReadWrite, os::kShareNone, c.disposition));
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(os::LastError(), c.error);
    // The text is passed on untrimmed: cutting the line break is the caller's business.
    const std::string text = os::ErrorText(c.error);
    EXPECT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
  EXPECT_EQ(os::ErrorText(0xDEADu), "");
}

// Device names and pipes open like files, but a read from one can block or never end.
TEST(Win32Seam, OnlyDiskFilesOpen) {
  const std::uint32_t dispositions[] = {os::kOpenExisting, os::kOpenAlways, os::kCreateAlways};
  // A pipe instance takes one client, so there is one waiting for each attempt.
  const std::string pipe = "\\\\.\\pipe\\baleworth-test-" + std::to_string(GetCurrentProcessId());
  std::vector<HANDLE> servers;
  for (std::size_t i = 0; i < std::size(dispositions); ++i) {
    servers.push_back(CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                       4096, 4096, 0, nullptr));
    ASSERT_NE(servers.back(), INVALID_HANDLE_VALUE);
  }
  for (const std::string& name : {std::string("NUL"), pipe}) {
    for (const std::uint32_t disposition : dispositions) {
      SCOPED_TRACE(name + " with disposition " + std::to_string(disposition));
      os::SetLastErrorCode(0);
      OpenFile file(Open(name, kReadWrite, kShareBoth, disposition));
      EXPECT_FALSE(file.ok());
      EXPECT_EQ(os::LastError(), os::kErrorNotRegularFile);
    }
  }
  for (const HANDLE server : servers) CloseHandle(server);
  EXPECT_EQ(os::kErrorNotRegularFile, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A new file appears whole or not at all and never takes the place of something there; the
// private name it is written under is gone afterwards, whatever happened.
TEST(Win32Seam, PublishedFilesAppearWholeAndReplaceNothing) {
  TempFolder folder;
  const Bytes content = RandomBytes(320092);
  ASSERT_TRUE(os::PublishNewFile(folder.File("new.lod"), content.data(), static_cast<std::uint32_t>(content.size())));
  EXPECT_EQ(ReadAll(folder.File("new.lod")), content);
  ASSERT_TRUE(os::PublishNewFile(folder.File("empty.bin"), nullptr, 0));
  EXPECT_EQ(ReadAll(folder.File("empty.bin")), Bytes{});

  std::filesystem::create_directory(folder.File("sub"));
  for (const char* name : {"new.lod", "NEW.LOD", "sub"}) {
    SCOPED_TRACE(name);
    os::SetLastErrorCode(0);
    EXPECT_FALSE(os::PublishNewFile(folder.File(name), "x", 1));
    EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  }
  EXPECT_EQ(ReadAll(folder.File("new.lod")), content);
  EXPECT_FALSE(os::PublishNewFile(folder.File("missing\\new.lod"), "x", 1));
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"empty.bin", "new.lod", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.File("sub")));
}

// A replacement takes the place of a file of any letter case, and what Windows' move refuses
// (a read-only file, a folder, a file in use) it refuses with the system's code, leaving that
// file as it was. No private file stays behind.
TEST(Win32Seam, ReplacedFilesAreWholeAndRefuseWhatTheMoveRefuses) {
  TempFolder folder;
  const Bytes content = RandomBytes(320092);
  ASSERT_TRUE(os::ReplaceFileWith(folder.File("backup.bin"), content.data(), static_cast<std::uint32_t>(content.size()),
                                  os::ReadOnlyTarget::Refuse));
  ASSERT_TRUE(os::ReplaceFileWith(folder.File("BACKUP.BIN"), "new", 3, os::ReadOnlyTarget::Refuse));
  EXPECT_EQ(ReadAll(folder.File("backup.bin")), ToBytes("new"));

  WriteAll(folder.File("readonly.bin"), "keep");
  ASSERT_TRUE(os::SetAttributes(folder.File("readonly.bin"), FILE_ATTRIBUTE_READONLY));
  WriteAll(folder.File("inuse.bin"), "keep");
  OpenFile inUse(Open(folder.File("inuse.bin"), os::kGenericRead, kShareBoth));
  ASSERT_TRUE(inUse.ok());
  std::filesystem::create_directory(folder.File("sub"));
  const struct {
    const char* name;
    DWORD error;
  } refused[] = {
      {"readonly.bin", ERROR_ACCESS_DENIED},
      {"inuse.bin", ERROR_ACCESS_DENIED},
      {"sub", ERROR_ACCESS_DENIED},
      {"missing\\new.bin", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    os::SetLastErrorCode(0);
    EXPECT_FALSE(os::ReplaceFileWith(folder.File(c.name), "x", 1, os::ReadOnlyTarget::Refuse));
    EXPECT_EQ(os::LastError(), c.error);
  }
  EXPECT_EQ(ReadAll(folder.File("readonly.bin")), ToBytes("keep"));
  EXPECT_NE(os::GetAttributes(folder.File("readonly.bin")) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadAll(folder.File("inuse.bin")), ToBytes("keep"));
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"backup.bin", "inuse.bin", "readonly.bin", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.File("sub")));
  ASSERT_TRUE(os::SetAttributes(folder.File("readonly.bin"), FILE_ATTRIBUTE_NORMAL));
}

// Asked to, a replacement takes the place of a read-only file too. When the move fails all the
// same (the file is in use), the file keeps its content and its read-only attribute.
TEST(Win32Seam, AReplacementMayTakeAReadOnlyFilesPlaceAndUndoesItsClearingOnFailure) {
  TempFolder folder;
  for (const char* name : {"readonly.bin", "inuse.bin"}) {
    WriteAll(folder.File(name), "keep");
    ASSERT_TRUE(os::SetAttributes(folder.File(name), FILE_ATTRIBUTE_READONLY));
  }
  ASSERT_TRUE(os::ReplaceFileWith(folder.File("readonly.bin"), "new", 3, os::ReadOnlyTarget::Replace));
  EXPECT_EQ(ReadAll(folder.File("readonly.bin")), ToBytes("new"));
  EXPECT_EQ(os::GetAttributes(folder.File("readonly.bin")) & FILE_ATTRIBUTE_READONLY, 0u);

  {
    OpenFile inUse(Open(folder.File("inuse.bin"), os::kGenericRead, kShareBoth));
    ASSERT_TRUE(inUse.ok());
    os::SetLastErrorCode(0);
    EXPECT_FALSE(os::ReplaceFileWith(folder.File("inuse.bin"), "x", 1, os::ReadOnlyTarget::Replace));
    EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(ReadAll(folder.File("inuse.bin")), ToBytes("keep"));
  EXPECT_NE(os::GetAttributes(folder.File("inuse.bin")) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"inuse.bin", "readonly.bin"}));
  ASSERT_TRUE(os::SetAttributes(folder.File("inuse.bin"), FILE_ATTRIBUTE_NORMAL));
}

TEST(Win32Seam, ReadsAndWritesReportWhatWasDone) {
  TempFolder folder;
  const std::string path = folder.File("data.bin");
  OpenFile file(os::FileOpen(path, kReadWrite, os::kShareNone, os::kCreateAlways,
                             os::kAttributeNormal | os::kFlagSequentialScan));
  ASSERT_TRUE(file.ok());
  std::uint32_t done = 0;
  ASSERT_TRUE(os::FileWrite(file.get(), "abcd", 4, &done));
  EXPECT_EQ(done, 4u);

  std::int64_t position = -1;
  ASSERT_TRUE(os::FileSeek(file.get(), -3, os::SeekOrigin::End, &position));
  EXPECT_EQ(position, 1);
  char buffer[10] = {};
  ASSERT_TRUE(os::FileRead(file.get(), buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "bcd");
  // At the end a read succeeds with nothing.
  ASSERT_TRUE(os::FileRead(file.get(), buffer, sizeof buffer, &done));
  EXPECT_EQ(done, 0u);
  ASSERT_TRUE(os::FileSeek(file.get(), -2, os::SeekOrigin::Current, &position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(os::FileSeek(file.get(), -1, os::SeekOrigin::Begin, &position));
}

// Sparse files: only the last byte is ever written, so no gigabytes reach the disk.
TEST(Win32Seam, SizesAroundAndBeyondFourGiB) {
  const struct {
    const char* name;
    std::int64_t size;
    std::uint32_t low, high;
  } cases[] = {
      {"largest 32-bit size, which looks like the failure value", 0xFFFFFFFFll, 0xFFFFFFFFu, 0},
      {"five GiB and one byte", 0x140000001ll, 0x40000001u, 1},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("big.bin");
    OpenFile file(Open(path, kReadWrite, os::kShareNone, os::kCreateAlways));
    ASSERT_TRUE(file.ok());
    std::int64_t position = 0;
    ASSERT_TRUE(os::FileSeek(file.get(), c.size - 1, os::SeekOrigin::Begin, &position));
    EXPECT_EQ(position, c.size - 1);
    std::uint32_t done = 0;
    ASSERT_TRUE(os::FileWrite(file.get(), "z", 1, &done));

    os::SetLastErrorCode(1234);
    std::uint32_t high = 0xABCDu;
    EXPECT_EQ(os::FileSize(file.get(), &high), c.low);
    EXPECT_EQ(high, c.high);
    if (c.low == os::kInvalidFileSize) {
      EXPECT_EQ(os::LastError(), 0u);
    }
    ASSERT_TRUE(os::FileSeek(file.get(), 0, os::SeekOrigin::End, &position));
    EXPECT_EQ(position, c.size);
  }
}

TEST(Win32Seam, AttributesAndDirectorySearch) {
  TempFolder folder;
  const std::string file = folder.File("file.txt");
  const std::string sub = folder.File("sub");
  WriteAll(file, "x");
  ASSERT_TRUE(os::MakeDirectory(sub));
  EXPECT_FALSE(os::MakeDirectory(sub));
  EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(os::MakeDirectory(folder.File("missing\\sub")));
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);

  std::uint32_t attributes = 0;
  ASSERT_TRUE(os::FindEntryAttributes(file, &attributes));
  EXPECT_EQ(attributes & os::kAttributeDirectory, 0u);
  ASSERT_TRUE(os::FindEntryAttributes(sub, &attributes));
  EXPECT_NE(attributes & os::kAttributeDirectory, 0u);
  EXPECT_FALSE(os::FindEntryAttributes(folder.File("absent.txt"), &attributes));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  EXPECT_EQ(os::GetAttributes(folder.File("absent.txt")), os::kInvalidAttributes);
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);

  // Whether writers are then refused is the system's decision (Wine running as root lets
  // them through), so only the attribute itself is checked here.
  ASSERT_TRUE(os::SetAttributes(file, os::kAttributeReadOnly));
  EXPECT_NE(os::GetAttributes(file) & os::kAttributeReadOnly, 0u);
  ASSERT_TRUE(os::FindEntryAttributes(file, &attributes));
  EXPECT_NE(attributes & os::kAttributeReadOnly, 0u);
  ASSERT_TRUE(os::SetAttributes(file, os::kAttributeNormal));
  EXPECT_EQ(os::GetAttributes(file) & os::kAttributeReadOnly, 0u);
  EXPECT_FALSE(os::SetAttributes(folder.File("absent.txt"), os::kAttributeNormal));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
}

TEST(Win32Seam, FullPathNames) {
  // The ANSI call is held to MAX_PATH, terminator included; past that it fails outright.
  std::string longest = "C:\\";
  while (longest.size() < MAX_PATH - 1) longest += 'a';
  const std::string farTooLong = longest + std::string(100, 'a');
  const struct {
    const char* name;
    std::string path, full;
  } cases[] = {
      {"dot segments", "C:\\a\\.\\b\\..\\c.txt", "C:\\a\\c.txt"},
      {"forward slashes", "C:/a/b.txt", "C:\\a\\b.txt"},
      {"longest the system takes", longest, longest},
      {"far too long", farTooLong, ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(os::FullPathName(c.path), c.full);
  }
  char current[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(os::FullPathName("x.txt"), (std::filesystem::path(current) / "x.txt").string());
}

TEST(Win32Seam, ExecutablePathIsThisProgram) {
  const std::string path = os::ExecutablePath();
  const std::string name = "\\baleworth_windows_tests.exe";
  ASSERT_GT(path.size(), name.size());
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data() + path.size() - name.size(),
                           static_cast<int>(name.size()), name.data(), static_cast<int>(name.size())),
            CSTR_EQUAL)
      << path;
  EXPECT_EQ(os::GetAttributes(path) & os::kAttributeDirectory, 0u);
}

TEST(Win32Seam, AnsiToOemKeepsEveryByteInPlace) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string text = std::string("before\0after", 12) + all;
  const std::string oem = os::AnsiToOemText(text);
  ASSERT_EQ(oem.size(), text.size());
  EXPECT_EQ(oem.substr(0, 12), text.substr(0, 12));

  // Each letter of the ANSI code page that the OEM code page also has must come out as that letter.
  for (std::size_t i = 12; i < text.size(); ++i) {
    wchar_t wide = 0;
    char expected = 0;
    BOOL lossy = FALSE;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &text[i], 1, &wide, 1) != 1) continue;
    if (WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, &wide, 1, &expected, 1, nullptr, &lossy) != 1 ||
        lossy) {
      continue;
    }
    EXPECT_EQ(static_cast<unsigned char>(oem[i]), static_cast<unsigned char>(expected))
        << "ANSI byte " << static_cast<unsigned>(static_cast<unsigned char>(text[i]));
  }
  EXPECT_EQ(os::AnsiToOemText(""), "");
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

TEST(Win32Seam, StandardStreamsGetTheBytesUntranslated) {
  TempFolder folder;
  const std::string output("line\nnext\r\n\0\xff", 14);
  const std::string error = "System Error.  Code: 2.\r\n";
  ProcessResult result =
      RunProcess(BuiltExecutable("standard_writer"), {Hex(output), Hex(error)}, folder.Path().string());
  EXPECT_EQ(result.exitCode, 0) << "the write changed the last error";
  EXPECT_EQ(result.standardOutput, output);
  EXPECT_EQ(result.standardError, error);

  // Without usable standard handles the output is lost quietly, and a refused write leaves
  // the caller's last error alone.
  for (const char* mode : {"detached", "unwritable"}) {
    SCOPED_TRACE(mode);
    result = RunProcess(BuiltExecutable("standard_writer"), {Hex(output), "", mode}, folder.Path().string());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
  }
}

TEST(Win32Seam, ErrorModeReturnsThePreviousMode) {
  const std::uint32_t original = os::SetErrorMode(os::kFailCriticalErrors);
  EXPECT_EQ(os::SetErrorMode(original), os::kFailCriticalErrors);
}

}  // namespace
}  // namespace testing_support
