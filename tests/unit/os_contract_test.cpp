// What the OS seam promises on every platform: this suite runs natively on Linux and under
// Wine on Windows, so both sides of the seam are held to the same expectations.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "opened_handle.h"
#include "os/os.h"
#include "temp_folder.h"

namespace os_contract_test {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::EntryNames;
using testing_support::Opened;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

constexpr std::uint32_t kReadWrite = os::kGenericRead | os::kGenericWrite;
constexpr std::uint32_t kShareBoth = os::kShareRead | os::kShareWrite;

// Opens only what already exists unless the test names another disposition, so a mistyped path
// fails instead of quietly creating a file.
os::Handle Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                std::uint32_t disposition = os::kOpenExisting) {
  return os::FileOpen(path, access, share, disposition, os::kAttributeNormal);
}

// Seeking by zero from the current position moves nothing and only reports where the file stands.
// The starting value of -1 is no possible position, so a failed seek cannot pass for a real one.
std::int64_t PositionOf(os::Handle file) {
  std::int64_t position = -1;
  EXPECT_TRUE(os::FileSeek(file, 0, os::SeekOrigin::Current, &position));
  return position;
}

// A read fills the buffer unless the file ends first, a write writes everything, and each
// says so through an out-parameter that may also be left out.
TEST(OsContract, ReadsAndWritesDoTheWholeCountAndSayHowMuch) {
  TempFolder folder;
  Opened file(Open(folder.File("data.bin"), kReadWrite, os::kShareNone, os::kCreateAlways));
  ASSERT_TRUE(file.Valid());
  // The extra seven bytes make the size 3145735, which is no multiple of a power-of-two block, so
  // a transfer done in such blocks has to finish with a partial one.
  const Bytes content = testing_support::RandomBytes(3 * 1024 * 1024 + 7);
  const auto size = static_cast<std::uint32_t>(content.size());
  // The count starts at a value no transfer here produces, so a call that forgets to set it is
  // noticed.
  std::uint32_t done = 12345;
  ASSERT_TRUE(os::FileWrite(file.Get(), content.data(), size, &done));
  EXPECT_EQ(done, size);
  ASSERT_TRUE(os::FileSeek(file.Get(), 0, os::SeekOrigin::Begin, nullptr));

  // The buffer is ten bytes longer than the file, so the read meets the end before the buffer is
  // full. Resizing to the reported count then drops the unused filler before the comparison.
  Bytes read(content.size() + 10, 0xEE);
  done = 12345;
  ASSERT_TRUE(os::FileRead(file.Get(), read.data(), static_cast<std::uint32_t>(read.size()), &done));
  EXPECT_EQ(done, size) << "a read stops short only at the end of the file";
  read.resize(done);
  EXPECT_EQ(read, content);
  ASSERT_TRUE(os::FileRead(file.Get(), read.data(), 4, &done));
  EXPECT_EQ(done, 0u) << "at the end a read succeeds with nothing";

  std::int64_t position = -1;
  // An offset from the end is negative to go back into the file: 3145735 - 3 gives position
  // 3145732.
  ASSERT_TRUE(os::FileSeek(file.Get(), -3, os::SeekOrigin::End, &position));
  EXPECT_EQ(position, static_cast<std::int64_t>(content.size()) - 3);
  char tail[8] = {};
  // Eight bytes are asked for and three are left, so this read is short, and it leaves the
  // position at the end. The two bytes written next therefore extend the file, which is why the
  // last check of this test expects the size plus 2.
  ASSERT_TRUE(os::FileRead(file.Get(), tail, sizeof tail, nullptr));
  EXPECT_EQ(Bytes(tail, tail + 3), Bytes(content.end() - 3, content.end()));
  ASSERT_TRUE(os::FileWrite(file.Get(), "xy", 2, nullptr));
  // A write of nothing needs no buffer: it succeeds, and it still sets the count to zero.
  ASSERT_TRUE(os::FileWrite(file.Get(), nullptr, 0, &done));
  EXPECT_EQ(done, 0u);

  // A refused seek leaves both the position and the out-parameter as they were.
  position = 77;
  // Position -1 from the beginning would lie before the file. The 77 set above must survive, and
  // PositionOf then asks the file itself.
  EXPECT_FALSE(os::FileSeek(file.Get(), -1, os::SeekOrigin::Begin, &position));
  EXPECT_EQ(position, 77);
  EXPECT_EQ(PositionOf(file.Get()), static_cast<std::int64_t>(content.size()) + 2);
}

// A failed transfer still says how much it did, so a caller never reads a stale count.
TEST(OsContract, AFailedWriteSaysItWroteNothing) {
  TempFolder folder;
  WriteAll(folder.File("data.bin"), "data");
  // The file itself is writable; it is this handle's read-only access that makes the write fail.
  Opened reader(Open(folder.File("data.bin"), os::kGenericRead, os::kShareRead));
  ASSERT_TRUE(reader.Valid());
  std::uint32_t done = 12345;
  // Clearing the code first means that a non-zero one afterwards comes from the refused write.
  os::SetLastErrorCode(0);
  EXPECT_FALSE(os::FileWrite(reader.Get(), "new", 3, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_NE(os::LastError(), 0u);
  EXPECT_FALSE(os::FileWrite(reader.Get(), "new", 3, nullptr));
  EXPECT_EQ(ReadAll(folder.File("data.bin")), ToBytes("data"));
}

// Cutting six bytes to 3 moves the position from 6 back to 3. The seek to 1 before extending to 5
// shows that the position is set to the new end, not merely kept when it still fits. The bytes
// gained by extending read as zeros.
TEST(OsContract, TruncationCutsOrExtendsAndLeavesThePositionAtTheNewEnd) {
  TempFolder folder;
  const std::string path = folder.File("data.bin");
  {
    // The handle shares nothing, so it lives in a block of its own and is gone before ReadAll
    // opens the same path.
    Opened file(Open(path, kReadWrite, os::kShareNone, os::kCreateAlways));
    ASSERT_TRUE(file.Valid());
    ASSERT_TRUE(os::FileWrite(file.Get(), "abcdef", 6, nullptr));
    ASSERT_TRUE(os::FileTruncate(file.Get(), 3));
    EXPECT_EQ(PositionOf(file.Get()), 3);
    ASSERT_TRUE(os::FileSeek(file.Get(), 1, os::SeekOrigin::Begin, nullptr));
    ASSERT_TRUE(os::FileTruncate(file.Get(), 5));
    EXPECT_EQ(PositionOf(file.Get()), 5);
  }
  EXPECT_EQ(ReadAll(path), (Bytes{'a', 'b', 'c', 0, 0}));
}

// Sparse files: only the last byte is ever written, so no gigabytes reach the disk.
TEST(OsContract, SizesAroundAndBeyondFourGiB) {
  // A size is reported in two halves of 32 bits. For example, 0x140000001 is one times 4 GiB plus
  // 0x40000001, so high is 1 and low is 0x40000001. The first case is the awkward one, because its
  // low half equals kInvalidFileSize.
  const struct {
    const char* name;
    std::int64_t size;
    std::uint32_t low, high;
  } cases[] = {
      {"largest 32-bit size, which looks like the failure value", 0xFFFFFFFFll, 0xFFFFFFFFu, 0},
      {"two GiB", 0x80000000ll, 0x80000000u, 0},
      {"five GiB and one byte", 0x140000001ll, 0x40000001u, 1},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Creating always starts again from an empty file, so the size left by the previous case does
    // not carry over. The previous handle has to be closed by then, since it shared nothing.
    Opened file(Open(folder.File("big.bin"), kReadWrite, os::kShareNone, os::kCreateAlways));
    ASSERT_TRUE(file.Valid());
    std::int64_t position = 0;
    // Seeking past the end is allowed and does not change the size by itself; the single byte
    // written at size - 1 does. For two GiB the byte goes to offset 0x7FFFFFFF.
    ASSERT_TRUE(os::FileSeek(file.Get(), c.size - 1, os::SeekOrigin::Begin, &position));
    EXPECT_EQ(position, c.size - 1);
    ASSERT_TRUE(os::FileWrite(file.Get(), "z", 1, nullptr));

    // A caller can tell the size 0xFFFFFFFF from a failure only by a last error of zero. The stale
    // 1234 shows that a successful call clears the code in that case.
    os::SetLastErrorCode(1234);
    std::uint32_t high = 0xABCDu;
    EXPECT_EQ(os::FileSize(file.Get(), &high), c.low);
    EXPECT_EQ(high, c.high);
    if (c.low == os::kInvalidFileSize) {
      EXPECT_EQ(os::LastError(), 0u) << "a genuine size, not a failure";
    }
    // The high half may be left out; the low half stays the same, even for a file beyond 4 GiB.
    EXPECT_EQ(os::FileSize(file.Get(), nullptr), c.low);
  }
}

// Windows decides sharing itself; the POSIX side emulates it, and both must agree.
TEST(OsContract, AnOpenIsRefusedWhereAnotherOpensAccessAndSharingSaySo) {
  // The second open succeeds only if the first shares every access the second wants and the second
  // shares every access the first holds. In the row where a reader shares only writes, the second
  // wants to read, which the first does not share, so it is refused. In the last row the first
  // holds write access and the second shares only reads, so it is refused although the first
  // shares everything.
  const struct {
    const char* name;
    std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {"readers sharing reads", os::kGenericRead, os::kShareRead, os::kGenericRead, os::kShareRead, true},
      {"exclusive readers", os::kGenericRead, os::kShareNone, os::kGenericRead, os::kShareNone, false},
      {"reader after an exclusive reader", os::kGenericRead, os::kShareNone, os::kGenericRead, os::kShareRead, false},
      {"exclusive reader after a reader", os::kGenericRead, os::kShareRead, os::kGenericRead, os::kShareNone, false},
      {"exclusive reader after one sharing everything", os::kGenericRead, kShareBoth, os::kGenericRead, os::kShareNone,
       false},
      {"writer after a reader that shares only reads", os::kGenericRead, os::kShareRead, os::kGenericWrite, kShareBoth,
       false},
      {"anyone after an exclusive writer", os::kGenericWrite, os::kShareNone, os::kGenericRead, kShareBoth, false},
      {"writer after a reader sharing everything", os::kGenericRead, kShareBoth, os::kGenericWrite, kShareBoth, true},
      {"reader after a reader that shares only writes", os::kGenericRead, os::kShareWrite, os::kGenericRead, kShareBoth,
       false},
      // The second opener must in turn share what the first already holds.
      {"reader refusing to share with a writer", kReadWrite, kShareBoth, os::kGenericRead, os::kShareRead, false},
  };
  TempFolder folder;
  const std::string path = folder.File("shared.bin");
  WriteAll(path, "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first handle has to stay open while the second is tried, since sharing matters only
    // between handles open at the same time. Both end with the iteration, so they do not affect
    // the next row.
    Opened first(Open(path, c.firstAccess, c.firstShare));
    ASSERT_TRUE(first.Valid());
    // Without this reset, a sharing violation left by an earlier row could pass for this one's.
    os::SetLastErrorCode(0);
    Opened second(Open(path, c.secondAccess, c.secondShare));
    EXPECT_EQ(second.Valid(), c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
    }
  }
  EXPECT_EQ(ReadAll(path), ToBytes("data"));
}

TEST(OsContract, FailuresOfFilesAndAttributesCarryTheirCodes) {
  TempFolder folder;
  WriteAll(folder.File("present.txt"), "x");
  os::SetLastErrorCode(0);
  EXPECT_FALSE(Opened(Open(folder.File("absent.txt"), os::kGenericRead, os::kShareRead)).Valid());
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  // kCreateNew insists on a free name, so it fails here even though the file could be opened. The
  // content is checked as well, because a refused creation must not have emptied the file.
  EXPECT_FALSE(Opened(Open(folder.File("present.txt"), kReadWrite, os::kShareNone, os::kCreateNew)).Valid());
  EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  EXPECT_EQ(ReadAll(folder.File("present.txt")), ToBytes("x"));

  // GetAttributes has no separate success result: a failure comes back as kInvalidAttributes in
  // place of the mask. FindEntryAttributes and SetAttributes return false instead.
  EXPECT_EQ(os::GetAttributes(folder.File("absent.txt")), os::kInvalidAttributes);
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  std::uint32_t attributes = 12345;
  EXPECT_FALSE(os::FindEntryAttributes(folder.File("absent.txt"), &attributes));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  EXPECT_FALSE(os::SetAttributes(folder.File("absent.txt"), os::kAttributeNormal));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  EXPECT_FALSE(os::ErrorText(os::kErrorFileNotFound).empty());
}

TEST(OsContract, AttributesSayWhatIsFolderAndWhatIsReadOnly) {
  TempFolder folder;
  const std::string file = folder.File("file.txt");
  const std::string sub = folder.File("sub");
  WriteAll(file, "x");
  ASSERT_TRUE(os::MakeDirectory(sub));
  // Making a folder that is already there counts as a failure, so callers cannot use the result
  // alone to learn whether the folder exists.
  EXPECT_FALSE(os::MakeDirectory(sub));

  std::uint32_t attributes = 0;
  ASSERT_TRUE(os::FindEntryAttributes(file, &attributes));
  // Only these two bits are compared, since a system may set others, such as the archive bit on
  // Windows.
  EXPECT_EQ(attributes & (os::kAttributeDirectory | os::kAttributeReadOnly), 0u);
  ASSERT_TRUE(os::FindEntryAttributes(sub, &attributes));
  EXPECT_NE(attributes & os::kAttributeDirectory, 0u);
  // With no out-parameter the call only answers whether the entry exists.
  EXPECT_TRUE(os::FindEntryAttributes(sub, nullptr));
  EXPECT_NE(os::GetAttributes(sub) & os::kAttributeDirectory, 0u);

  ASSERT_TRUE(os::SetAttributes(file, os::kAttributeReadOnly));
  EXPECT_NE(os::GetAttributes(file) & os::kAttributeReadOnly, 0u);
  ASSERT_TRUE(os::FindEntryAttributes(file, &attributes));
  EXPECT_NE(attributes & os::kAttributeReadOnly, 0u);
  // Setting the normal attribute takes the read-only one away again.
  ASSERT_TRUE(os::SetAttributes(file, os::kAttributeNormal));
  EXPECT_EQ(os::GetAttributes(file) & os::kAttributeReadOnly, 0u);
}

TEST(OsContract, WhatStandsAtAPathIsSeenAsItIs) {
  TempFolder folder;
  WriteAll(folder.File("file.bin"), "x");
  WriteAll(folder.File("readonly.bin"), "x");
  ASSERT_TRUE(os::SetAttributes(folder.File("readonly.bin"), os::kAttributeReadOnly));
  fs::create_directory(folder.File("sub"));
  const struct {
    const char* name;
    os::EntryKind kind;
  } cases[] = {
      {"absent.bin", os::EntryKind::None},
      {"file.bin", os::EntryKind::File},
      {"readonly.bin", os::EntryKind::ReadOnlyFile},
      {"sub", os::EntryKind::Folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Other is expected by none of the cases, so a call that leaves the kind untouched fails the
    // comparison.
    os::EntryKind kind = os::EntryKind::Other;
    // An absent entry is an answer, not an error: the call returns true and gives the kind None.
    ASSERT_TRUE(os::LookAtEntry(folder.File(c.name), &kind));
    EXPECT_EQ(kind, c.kind);
    EXPECT_TRUE(os::LookAtEntry(folder.File(c.name), nullptr));
  }
  // A plain delete on Windows refuses a read-only file, so the attribute is removed before the
  // test ends.
  ASSERT_TRUE(os::SetAttributes(folder.File("readonly.bin"), os::kAttributeNormal));
}

// A move either keeps what is at its destination or replaces a file there, a read-only one
// included; a refused move leaves both files as they were.
TEST(OsContract, AMoveKeepsOrReplacesWhatIsAtItsDestination) {
  // What stands at the destination before the move.
  enum Target { kNothing, kFile, kReadOnlyFile, kFolder };
  const struct {
    const char* name;
    os::MoveMode mode;
    Target target;
    std::uint32_t error;  // 0 where the move succeeds
  } cases[] = {
      {"to a free name", os::MoveMode::KeepExisting, kNothing, 0},
      {"kept file", os::MoveMode::KeepExisting, kFile, os::kErrorFileExists},
      {"kept read-only file", os::MoveMode::KeepExisting, kReadOnlyFile, os::kErrorFileExists},
      {"kept folder", os::MoveMode::KeepExisting, kFolder, os::kErrorFileExists},
      {"replacing nothing", os::MoveMode::ReplaceExisting, kNothing, 0},
      {"replaced file", os::MoveMode::ReplaceExisting, kFile, 0},
      {"replaced read-only file", os::MoveMode::ReplaceExisting, kReadOnlyFile, 0},
      {"folder in the way", os::MoveMode::ReplaceExisting, kFolder, os::kErrorIsFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own, so that the listing after a successful move shows this
    // case's files alone.
    TempFolder folder;
    const std::string from = folder.File("from.bin");
    const std::string to = folder.File("to.bin");
    WriteAll(from, "new");
    if (c.target == kFolder) fs::create_directory(to);
    if (c.target == kFile || c.target == kReadOnlyFile) WriteAll(to, "old");
    if (c.target == kReadOnlyFile) {
      ASSERT_TRUE(os::SetAttributes(to, os::kAttributeReadOnly));
    }
    os::SetLastErrorCode(0);
    // An expected error of zero doubles as the expectation that the move succeeds.
    EXPECT_EQ(os::MoveFileTo(from, to, c.mode), c.error == 0);
    if (c.error == 0) {
      EXPECT_EQ(ReadAll(to), ToBytes("new"));
      // In the read-only case the replaced file carried the attribute and the moved one did not,
      // so a clear bit shows that nothing was taken over from the old file.
      EXPECT_EQ(os::GetAttributes(to) & os::kAttributeReadOnly, 0u) << "the new file keeps its own attributes";
      // The exact listing shows that the source name is gone and that no helper file stays behind.
      EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"to.bin"});
      continue;
    }
    EXPECT_EQ(os::LastError(), c.error);
    EXPECT_EQ(ReadAll(from), ToBytes("new"));
    // A folder in the way must remain a folder, and it must stay empty: the file is not moved into
    // it.
    if (c.target == kFolder) {
      EXPECT_TRUE(fs::is_empty(to));
    } else {
      EXPECT_EQ(ReadAll(to), ToBytes("old"));
    }
    if (c.target == kReadOnlyFile) {
      // Replacing a read-only file may involve clearing its attribute; a refused move must leave
      // the attribute set.
      EXPECT_NE(os::GetAttributes(to) & os::kAttributeReadOnly, 0u);
      ASSERT_TRUE(os::SetAttributes(to, os::kAttributeNormal));
    }
  }
}

// Where the system has files without a name, one gets its first name only where nothing is;
// where it has none, both calls say so and nothing is made.
TEST(OsContract, AnUnnamedFileTakesOnlyAFreeName) {
  TempFolder folder;
  WriteAll(folder.File("taken.bin"), "old");
  os::SetLastErrorCode(0);
  Opened file(os::CreateUnnamedFile(folder.Path().string() + "/"));
  // An invalid handle is accepted only with the code for an unsupported operation. The rest of the
  // test needs a real file, so it ends here.
  if (!file.Valid()) {
    EXPECT_EQ(os::LastError(), os::kErrorNotSupported);
    EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"taken.bin"});
    return;
  }
  // While it has no name, the open file does not appear in the folder's listing.
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"taken.bin"});
  ASSERT_TRUE(os::FileWrite(file.Get(), "new", 3, nullptr));
  // A refused name does not use up the file: the same handle is named successfully afterwards, and
  // the three bytes written before it had a name are found under the new one.
  EXPECT_FALSE(os::NameUnnamedFile(file.Get(), folder.File("taken.bin")));
  EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  ASSERT_TRUE(os::NameUnnamedFile(file.Get(), folder.File("new.bin")));
  EXPECT_EQ(ReadAll(folder.File("new.bin")), ToBytes("new"));
  EXPECT_EQ(ReadAll(folder.File("taken.bin")), ToBytes("old"));
}

}  // namespace os_contract_test
