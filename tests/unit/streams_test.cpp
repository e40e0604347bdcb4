/*
 * Exercises the memory stream, the exact-count buffer calls and the file stream through their
 * common interface of reading, writing, seeking and sizing. Tables drive the memory stream over a
 * fixed ten-digit content, including positions outside it and negative counts. A stub that moves a
 * limited number of bytes forces the short transfers which the buffer calls must turn into
 * exceptions. The file tests close a writing stream before they read the file back, and the
 * sharing table holds two streams open on one file at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "rtl/memory_stream.h"
#include "rtl/sys_error.h"
#include "temp_folder.h"

namespace streams_test {

using rtl::SeekOrigin;
using rtl::TFileStream;
using rtl::TMemoryStream;
using testing_support::Bytes;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

// A memory stream holding "0123456789".
class Digits : public TMemoryStream {
 public:
  // Writing leaves the position at 10, so tests set it themselves before they read or write.
  Digits() { Write("0123456789", 10); }
  // Takes the bytes straight from memory, so checking the content neither depends on the position
  // nor moves it.
  std::string Content() {
    return std::string(reinterpret_cast<const char*>(Memory()), static_cast<std::size_t>(Size()));
  }
};

// A start position and a requested count, with the bytes that must arrive. The length of expected
// is also the count Read must deliver.
struct ReadCase {
  const char* name;
  std::int64_t position;
  std::int32_t count;
  std::string expected;
};

class MemoryStreamReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(MemoryStreamReadTest, CopiesAtMostWhatLiesBetweenPositionAndEnd) {
  const ReadCase& c = GetParam();
  Digits stream;
  stream.SetPosition(c.position);
  // Larger than the biggest count in the table, 20, which leaves room for a marker behind the
  // result. The fill shows any byte written too far.
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  const std::int32_t moved = stream.Read(buffer, c.count);
  // The clamp keeps a negative result from turning into a huge length, so such a case fails or
  // passes by comparison instead of crashing.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max(moved, 0))), c.expected);
  EXPECT_EQ(buffer[c.expected.size()], '#');  // nothing beyond what it reports
  // The position advances by what was moved and not by what was asked: 20 bytes from 7 move three
  // and end at 10. Positions outside the content stay where they are when nothing moves.
  EXPECT_EQ(stream.Position(), c.position + moved);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamReadTest,
                         testing::Values(ReadCase{"FromTheStart", 0, 4, "0123"}, ReadCase{"InTheMiddle", 4, 3, "456"},
                                         ReadCase{"CountPastTheEnd", 7, 20, "789"},
                                         ReadCase{"Everything", 0, 10, "0123456789"}, ReadCase{"AtTheEnd", 10, 5, ""},
                                         ReadCase{"PositionPastTheEnd", 12, 5, ""},
                                         ReadCase{"NegativePosition", -1, 5, ""}, ReadCase{"ZeroCount", 3, 0, ""},
                                         ReadCase{"NegativeCount", 3, -1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A position and count to write at, the count Write must report, and the whole content afterwards.
// A written value of 0 marks a refusal that leaves the digits unchanged.
struct WriteCase {
  const char* name;
  std::int64_t position;
  std::int32_t count;
  std::int32_t written;
  std::string content;
};

class MemoryStreamWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(MemoryStreamWriteTest, WritesInPlaceOrGrowsAndRefusesImpossibleRanges) {
  const WriteCase& c = GetParam();
  Digits stream;
  stream.SetPosition(c.position);
  // The source text has six bytes, so no case may ask for more than that.
  EXPECT_EQ(stream.Write("abcdef", c.count), c.written);
  EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(c.content.size()));
  EXPECT_EQ(stream.Content(), c.content);
  // After a refusal only the result and the content are fixed; the position is deliberately not
  // asserted.
  if (c.written > 0) {
    EXPECT_EQ(stream.Position(), c.position + c.written);
  }
}

// Writing four bytes at 8 overwrites two digits and grows the stream to 12. Three bytes from -1
// would end inside the content and three from -3 exactly at its start; both are refused whole, not
// trimmed to the part that fits.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamWriteTest,
                         testing::Values(WriteCase{"OverTheStart", 0, 3, 3, "abc3456789"},
                                         WriteCase{"UpToTheEnd", 8, 2, 2, "01234567ab"},
                                         WriteCase{"GrowingPastTheEnd", 8, 4, 4, "01234567abcd"},
                                         WriteCase{"AppendedAtTheEnd", 10, 6, 6, "0123456789abcdef"},
                                         WriteCase{"PositionMinusOne", -1, 3, 0, "0123456789"},
                                         WriteCase{"PositionMinusThree", -3, 3, 0, "0123456789"},
                                         WriteCase{"NegativeCount", 2, -1, 0, "0123456789"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryStreamTest, GrowsFromEmptyAndSeeksFromEveryOrigin) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Size(), 0);
  // A count of zero reports zero and must not make the stream grow.
  EXPECT_EQ(stream.Write("abc", 0), 0);
  EXPECT_EQ(stream.Size(), 0);
  stream.WriteBuffer("hello", 5);
  stream.WriteBuffer(" world", 6);
  EXPECT_EQ(stream.Size(), 11);
  EXPECT_EQ(stream.Seek(2, SeekOrigin::Beginning), 2);
  EXPECT_EQ(stream.Seek(3, SeekOrigin::Current), 5);
  // 11 - 5 gives 6, the first letter of "world".
  EXPECT_EQ(stream.Seek(-5, SeekOrigin::End), 6);
  char word[5];
  stream.ReadBuffer(word, 5);
  EXPECT_EQ(std::string(word, 5), "world");
}

TEST(MemoryStreamTest, SetSizeKeepsContentAndPullsABeyondPositionBackToTheEnd) {
  struct Case {
    std::int64_t position;
    std::int64_t newSize;
    std::int64_t positionAfter;
  };
  // Shrinking to 6 pulls position 8 back to 6 but leaves 4 and 6 alone. Growing to 20 doesn't move
  // the position, and size 0 forces it to 0.
  for (const Case& c : {Case{4, 6, 4}, Case{8, 6, 6}, Case{6, 6, 6}, Case{3, 20, 3}, Case{5, 0, 0}}) {
    Digits stream;
    stream.SetPosition(c.position);
    stream.SetSize(c.newSize);
    EXPECT_EQ(stream.Size(), c.newSize);
    EXPECT_EQ(stream.Position(), c.positionAfter) << c.position << " -> " << c.newSize;
    // After growth to 20 only the ten original digits are compared; nothing is assumed about the
    // added bytes.
    const std::size_t kept = static_cast<std::size_t>(std::min<std::int64_t>(c.newSize, 10));
    EXPECT_EQ(stream.Content().substr(0, kept), std::string("0123456789").substr(0, kept));
  }
}

// Moves at most `limit` bytes per call, so that short transfers can be arranged.
class ShortStream : public rtl::TStream {
 public:
  explicit ShortStream(std::int32_t limit) : limit_(limit) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    const std::int32_t moved = std::min(count, limit_);
    // The clamp matters for a negative count, which would otherwise become an enormous length for
    // memset.
    std::memset(buffer, 'r', static_cast<std::size_t>(std::max(moved, 0)));
    return moved;
  }
  // The data is ignored, as the tests look only at the count reported.
  std::int32_t Write(const void*, std::int32_t count) override { return std::min(count, limit_); }
  // Seeking does nothing, because the buffer calls are tested for their counts and not for
  // positions.
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return 0; }

 private:
  std::int32_t limit_;
};

TEST(StreamBufferTest, ShortTransfersRaiseReadAndWriteErrors) {
  char buffer[8] = {};
  ShortStream stream(4);
  // Four bytes match the limit and pass. Five below move only four, and that shortfall is what
  // raises the error.
  EXPECT_NO_THROW(stream.ReadBuffer(buffer, 4));
  EXPECT_NO_THROW(stream.WriteBuffer(buffer, 4));
  try {
    stream.ReadBuffer(buffer, 5);
    ADD_FAILURE() << "no EReadError";
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
    // Besides its message, the exception has to carry a code address.
    EXPECT_NE(e.Address(), nullptr);
  }
  try {
    stream.WriteBuffer(buffer, 5);
    ADD_FAILURE() << "no EWriteError";
  } catch (const rtl::EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
    EXPECT_NE(e.Address(), nullptr);
  }
  // Nothing asked, nothing missing.
  ShortStream dead(0);
  // This stream can't move a single byte, yet a request for zero is complete and must not raise.
  EXPECT_NO_THROW(dead.ReadBuffer(buffer, 0));
  EXPECT_NO_THROW(dead.WriteBuffer(buffer, 0));
}

TEST(StreamBufferTest, MemoryStreamReadsPastTheEndAsAReadError) {
  Digits stream;
  stream.SetPosition(8);
  char buffer[4];
  // Two bytes remain after position 8, so a request for three falls short.
  EXPECT_THROW(stream.ReadBuffer(buffer, 3), rtl::EReadError);
  stream.SetPosition(-1);
  // The memory stream refuses a write at a negative position by returning 0, which the buffer call
  // turns into an exception.
  EXPECT_THROW(stream.WriteBuffer("x", 1), rtl::EWriteError);
}

class FileStreamTest : public testing::Test {
 protected:
  TempFolder temp;
  // Initialised from temp, which therefore has to be declared first.
  std::string path = temp.File("stream.bin");
};

TEST_F(FileStreamTest, CreateWritesAndOpenReadsBack) {
  // The old content is longer than the ten bytes written next, so a file that was not emptied on
  // creation would show its tail.
  WriteAll(path, "an older and longer content");
  {
    // The block closes the stream before the file is read back by name.
    TFileStream out(path, rtl::fmCreate);
    EXPECT_EQ(out.FileName(), path);
    EXPECT_EQ(out.Size(), 0);  // created afresh
    out.WriteBuffer("0123456789", 10);
    EXPECT_EQ(out.Size(), 10);
  }
  EXPECT_EQ(ReadAll(path), ToBytes("0123456789"));

  TFileStream in(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  EXPECT_EQ(in.Size(), 10);
  EXPECT_EQ(in.Seek(-3, SeekOrigin::End), 7);
  EXPECT_EQ(in.Position(), 7);  // Size() left the position alone
  // Zero-filled and larger than the three bytes that remain, so the text ends in a terminator and
  // can be compared as a string.
  char tail[8] = {};
  EXPECT_EQ(in.Read(tail, 8), 3);
  EXPECT_EQ(std::string(tail), "789");
  // The previous read reached the end, so even one more byte is an error here, while plain Read
  // just returned a smaller count.
  EXPECT_THROW(in.ReadBuffer(tail, 1), rtl::EReadError);
  // A stream opened for reading cannot write.
  EXPECT_THROW(in.WriteBuffer("x", 1), rtl::EWriteError);
}

TEST_F(FileStreamTest, ReadWriteChangesBytesInPlace) {
  WriteAll(path, "0123456789");
  {
    // The file is held exclusively, so the stream has to be closed before ReadAll opens it again.
    TFileStream stream(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    stream.SeekExactly(4);
    stream.WriteBuffer("ab", 2);
    EXPECT_EQ(stream.Position(), 6);
  }
  // Only offsets 4 and 5 change, and the length stays ten: this mode does not empty the file as
  // fmCreate does.
  EXPECT_EQ(ReadAll(path), ToBytes("0123ab6789"));
}

TEST_F(FileStreamTest, FailureToOpenNamesTheFileAndTheReason) {
  try {
    TFileStream stream(path, rtl::fmOpenRead);
    ADD_FAILURE() << "opened a missing file";
  } catch (const rtl::EFOpenError& e) {
    // Code 2 is the system's number for a missing file, and its text follows the quoted path.
    EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". " + rtl::SysErrorMessage(2));
    EXPECT_NE(e.Address(), nullptr);
  }
  // A failed open for reading must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Two open modes applied in order to one file, each combining access and sharing flags, and
// whether the second open succeeds while the first is still held.
struct SharingCase {
  const char* name;
  std::uint16_t first;
  std::uint16_t second;
  bool secondOpens;
};

class FileStreamSharingTest : public testing::TestWithParam<SharingCase> {};

TEST_P(FileStreamSharingTest, ASecondOpenHonoursTheFirstOnesSharing) {
  const SharingCase& c = GetParam();
  TempFolder temp;
  const std::string path = temp.File("shared.bin");
  WriteAll(path, "data");
  {
    TFileStream first(path, c.first);
    // An optional lets the second stream be built inside the try block and still live after it, so
    // both are open together when the result is checked.
    std::optional<TFileStream> second;
    try {
      second.emplace(path, c.second);
    } catch (const rtl::EFOpenError& e) {
      const std::string prefix = "Cannot open file \"" + path + "\". ";
      // Searching backwards from index 0 can match only at the start, so this tests for a prefix.
      // The reason after it is only required to be present, not to have a certain wording.
      EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
      EXPECT_GT(e.Message().size(), prefix.size()) << "the reason is missing";
    }
    EXPECT_EQ(second.has_value(), c.secondOpens);
  }
  EXPECT_EQ(ReadAll(path), ToBytes("data"));  // a refused open never truncates
}

// Sharing must be agreeable to both sides: an exclusive reader is refused after a sharing one
// because its own demand conflicts with the stream already open. The refused fmCreate is the case
// where truncation would destroy the content checked at the end.
INSTANTIATE_TEST_SUITE_P(
    Modes, FileStreamSharingTest,
    testing::Values(SharingCase{"ExclusiveRefusesASharingReader", rtl::fmOpenReadWrite | rtl::fmShareExclusive,
                                rtl::fmOpenRead | rtl::fmShareDenyNone, false},
                    SharingCase{"ExclusiveRefusesExclusive", rtl::fmOpenReadWrite | rtl::fmShareExclusive,
                                rtl::fmOpenReadWrite | rtl::fmShareExclusive, false},
                    SharingCase{"ExclusiveRefusesCreate", rtl::fmOpenReadWrite | rtl::fmShareExclusive, rtl::fmCreate,
                                false},
                    SharingCase{"SharingReaderRefusesExclusive", rtl::fmOpenRead | rtl::fmShareDenyNone,
                                rtl::fmOpenReadWrite | rtl::fmShareExclusive, false},
                    SharingCase{"SharingReaderRefusesAnExclusiveReader", rtl::fmOpenRead | rtl::fmShareDenyNone,
                                rtl::fmOpenRead | rtl::fmShareExclusive, false},
                    SharingCase{"WriteDenyingReadersShare", rtl::fmOpenRead | rtl::fmShareDenyWrite,
                                rtl::fmOpenRead | rtl::fmShareDenyWrite, true},
                    SharingCase{"SharingReadersShare", rtl::fmOpenRead | rtl::fmShareDenyNone,
                                rtl::fmOpenRead | rtl::fmShareDenyNone, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace streams_test
