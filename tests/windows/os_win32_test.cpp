// What only the Win32 side of the seam does: the system's own codes, devices and pipes, long
// paths, code pages and consoles must come through unaltered. What both sides promise is
// checked by the contract suite (os_contract_test.cpp).

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "opened_handle.h"
#include "os/os.h"
#include "process.h"
#include "support/private_file.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace testing_support {
namespace {

os::Handle Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                std::uint32_t disposition = os::kOpenExisting) {
  return os::FileOpen(path, access, share, disposition, os::kAttributeNormal);
}

constexpr std::uint32_t kReadWrite = os::kGenericRead | os::kGenericWrite;
constexpr std::uint32_t kShareBoth = os::kShareRead | os::kShareWrite;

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
    Opened file(Open(c.path, kReadWrite, os::kShareNone, c.disposition));
    EXPECT_FALSE(file.Valid());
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
    servers.push_back(CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 4096,
                                       4096, 0, nullptr));
    ASSERT_NE(servers.back(), INVALID_HANDLE_VALUE);
  }
  for (const std::string& name : {std::string("NUL"), pipe}) {
    for (const std::uint32_t disposition : dispositions) {
      SCOPED_TRACE(name + " with disposition " + std::to_string(disposition));
      os::SetLastErrorCode(0);
      Opened file(Open(name, kReadWrite, kShareBoth, disposition));
      EXPECT_FALSE(file.Valid());
      EXPECT_EQ(os::LastError(), os::kErrorNotRegularFile);
    }
  }
  for (const HANDLE server : servers) CloseHandle(server);
  EXPECT_EQ(os::kErrorNotRegularFile, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
}

// A file in use keeps a replacement out with the move's own code, also where the replacement
// may take a read-only file's place: the file then keeps its content and its read-only
// attribute. No private file stays behind.
TEST(Win32Seam, AReplacementOfAFileInUseFailsAndUndoesItsClearing) {
  TempFolder folder;
  const struct {
    const char* name;
    bool readOnly;
    support::ReadOnlyTarget target;
  } cases[] = {
      {"in use", false, support::ReadOnlyTarget::Refuse},
      {"read-only and in use", true, support::ReadOnlyTarget::Replace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("inuse.bin");
    WriteAll(path, "keep");
    if (c.readOnly) {
      ASSERT_TRUE(os::SetAttributes(path, FILE_ATTRIBUTE_READONLY));
    }
    {
      Opened inUse(Open(path, os::kGenericRead, kShareBoth));
      ASSERT_TRUE(inUse.Valid());
      os::SetLastErrorCode(0);
      EXPECT_FALSE(support::ReplaceFileWith(path, "x", 1, c.target));
      EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ReadAll(path), ToBytes("keep"));
    EXPECT_EQ((os::GetAttributes(path) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly);
    EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"inuse.bin"});
    ASSERT_TRUE(os::SetAttributes(path, FILE_ATTRIBUTE_NORMAL));
  }
}

// Windows names its own codes for folders that are there or missing.
TEST(Win32Seam, FoldersAreMadeWithTheSystemsCodes) {
  TempFolder folder;
  const std::string sub = folder.File("sub");
  ASSERT_TRUE(os::MakeDirectory(sub));
  EXPECT_FALSE(os::MakeDirectory(sub));
  EXPECT_EQ(os::LastError(), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(os::MakeDirectory(folder.File("missing\\sub")));
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
  os::SetLastErrorCode(0);
  EXPECT_FALSE(support::PublishNewFile(folder.File("missing\\new.lod"), "x", 1));
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
  EXPECT_FALSE(support::ReplaceFileWith(folder.File("missing\\new.lod"), "x", 1, support::ReadOnlyTarget::Refuse));
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"sub"});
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
    if (WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, &wide, 1, &expected, 1, nullptr, &lossy) != 1 || lossy) {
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
