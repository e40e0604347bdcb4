/*
 * Checks a read-only view that shows one stream's bytes with a second stream's bytes laid over
 * them from a given offset. The contents are counting sequences, so a byte's value tells which
 * stream and position it came from, and a wrong offset shows as a wrong value. Tests build the
 * view over small memory streams, seek and read through it, and compare with an expected view put
 * together by hand. Borrowed streams are declared before the view so that they outlive it, and a
 * shared log records the order in which owned ones are released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/exception.h"
#include "rtl/memory_stream.h"
#include "support/replace_stream.h"

namespace replace_stream_test {

using Bytes = std::vector<std::uint8_t>;
using rtl::SeekOrigin;
using support::TKwReplaceStream;
using support::TStreamRef;

// Values count up from first and wrap after 255. The calls here stay below that: 54 bytes from 200
// end at 253, so no value repeats within a sequence.
Bytes Sequence(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

// A memory stream that notes its release in a shared log.
class TLoggedStream : public rtl::TMemoryStream {
 public:
  // A null log turns the noting off, for tests that don't look at release. Otherwise the log must
  // outlive the stream, because the destructor writes to it.
  TLoggedStream(const Bytes& bytes, std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {
    WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  ~TLoggedStream() override {
    if (log_ != nullptr) log_->push_back(name_);
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

std::unique_ptr<TLoggedStream> Stream(const Bytes& bytes, std::int64_t position = 0) {
  auto stream = std::make_unique<TLoggedStream>(bytes, "", nullptr);
  // Filling the stream in its constructor leaves the position at the end, so it has to be set
  // explicitly even when the test wants 0.
  stream->SetPosition(position);
  return stream;
}

// Seeks first, then cuts the buffer down to the count Read reports. A short read therefore gives a
// shorter vector and fails the comparison instead of passing with zero bytes at the end.
Bytes ReadAt(TKwReplaceStream& stream, std::int64_t position, std::int32_t count) {
  EXPECT_EQ(stream.Seek(position, SeekOrigin::Beginning), position);
  Bytes buffer(static_cast<std::size_t>(count));
  buffer.resize(static_cast<std::size_t>(stream.Read(buffer.data(), count)));
  return buffer;
}

// Half-open range: from is included and to is not. Neither may exceed the size, as nothing is
// clamped here.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
  return Bytes(bytes.begin() + from, bytes.begin() + to);
}

// 100 source bytes 0..99, 54 replacement bytes 200..253 over the start of it.
class KwReplaceStreamTest : public ::testing::Test {
 protected:
  Bytes sourceBytes = Sequence(100, 0);
  Bytes replacementBytes = Sequence(54, 200);
  // Must stay declared before the stream member, which borrows it: members are built in this order
  // and destroyed in reverse.
  std::unique_ptr<TLoggedStream> source = Stream(sourceBytes);
  TKwReplaceStream stream{TStreamRef::Borrowed(*source), TStreamRef::Owned(Stream(replacementBytes)), 0};
};

TEST_F(KwReplaceStreamTest, ShowsTheReplacementOverItsRangeAndTheSourceAfterIt) {
  EXPECT_EQ(stream.Size(), 100);
  Bytes whole = replacementBytes;
  // 54 replacement bytes and source bytes 54 to 99 make up the 100 expected.
  whole.insert(whole.end(), sourceBytes.begin() + 54, sourceBytes.end());
  EXPECT_EQ(ReadAt(stream, 0, 100), whole);
  EXPECT_EQ(ReadAt(stream, 70, 4), Slice(sourceBytes, 70, 74));
  EXPECT_EQ(ReadAt(stream, 10, 4), Slice(replacementBytes, 10, 14));
  // Crosses the end of the range: positions 50 to 53 show replacement values 250 to 253, then 54
  // to 57 show the source.
  EXPECT_EQ(ReadAt(stream, 50, 8), (Bytes{250, 251, 252, 253, 54, 55, 56, 57}));
  // 100 - 10 gives 90, and 90 - 85 gives 5, so the read below starts inside the replacement at
  // value 205.
  EXPECT_EQ(stream.Seek(-10, SeekOrigin::End), 90);
  EXPECT_EQ(stream.Seek(-85, SeekOrigin::Current), 5);
  Bytes buffer(3);
  EXPECT_EQ(stream.Read(buffer.data(), 3), 3);
  EXPECT_EQ(buffer, Slice(replacementBytes, 5, 8));
}

TEST_F(KwReplaceStreamTest, WritesAreRefusedAsAnAssertionFailure) {
  try {
    stream.WriteBuffer("x", 1);
    // FAIL returns from the test and does not throw, so the handler below is reached only by the
    // expected exception.
    FAIL() << "written";
  } catch (const rtl::EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Assertion failure (KwSysUtils, line 704)");
  }
  EXPECT_EQ(ReadAt(stream, 0, 100).front(), 200);
  // Compares the source's own memory, since a read through the view would hide a change under the
  // replaced range.
  EXPECT_EQ(sourceBytes, Bytes(source->Memory(), source->Memory() + 100));
}

TEST_F(KwReplaceStreamTest, SetSizeSizesTheSource) {
  stream.SetSize(60);
  EXPECT_EQ(source->Size(), 60);
  EXPECT_EQ(stream.Size(), 60);
  // Twenty bytes are asked for at 50, but the source now ends at 60, so ten come back: four from
  // the replacement and six from the source.
  EXPECT_EQ(ReadAt(stream, 50, 20), (Bytes{250, 251, 252, 253, 54, 55, 56, 57, 58, 59}));
}

// A position the streams underneath cannot take is not taken: reads go on from where they were.
TEST_F(KwReplaceStreamTest, ASeekBeforeTheStartIsRefused) {
  EXPECT_EQ(stream.Seek(60, SeekOrigin::Beginning), 60);
  EXPECT_EQ(stream.Seek(-1, SeekOrigin::Beginning), -1);
  // Each target lies one before the start: 60 - 61 here and 100 - 101 below. Had any of them moved
  // the position, the final read would not give 60 and 61.
  EXPECT_EQ(stream.Seek(-61, SeekOrigin::Current), -1);
  EXPECT_EQ(stream.Seek(-101, SeekOrigin::End), -1);
  Bytes buffer(2);
  EXPECT_EQ(stream.Read(buffer.data(), 2), 2);
  EXPECT_EQ(buffer, (Bytes{60, 61}));
}

// Every read from every position of a range in the middle, against the view it must show:
// pieces that start before, inside and after the range, and ones that cross it whole.
TEST(KwReplaceStreamViewTest, EveryReadShowsTheView) {
  const Bytes sourceBytes = Sequence(60, 0);
  const Bytes replacementBytes = Sequence(10, 100);
  Bytes view = sourceBytes;
  // Positions 20 to 29 of the view now hold 100 to 109, and the rest keep their source values.
  std::copy(replacementBytes.begin(), replacementBytes.end(), view.begin() + 20);
  // The range is 10 long: 1 and 3 fit inside it, 10 can match it exactly, 25 can cover it with
  // source bytes on both sides, and 80 exceeds the whole view.
  for (const std::int32_t count : {1, 3, 10, 25, 80}) {
    for (std::int64_t position = 0; position <= 60; ++position) {
      // The source starts at 40, so the result shows that the seek decides where reading begins.
      // Both streams are new for each position, so no state carries over.
      auto source = Stream(sourceBytes, 40);
      TKwReplaceStream stream(TStreamRef::Owned(std::move(source)), TStreamRef::Owned(Stream(replacementBytes)), 20);
      // Two reads in a row: the second continues where the first ended.
      const auto end = [&](std::int64_t at) { return std::min<std::int64_t>(at + count, 60); };
      EXPECT_EQ(ReadAt(stream, position, count), Slice(view, position, end(position))) << position << "+" << count;
      Bytes next(static_cast<std::size_t>(count));
      next.resize(static_cast<std::size_t>(stream.Read(next.data(), count)));
      EXPECT_EQ(next, Slice(view, end(position), end(end(position)))) << position << "+" << count << " again";
    }
  }
}

TEST(KwReplaceStreamViewTest, StartsAtTheSourcesPositionWithoutMovingEitherStream) {
  auto source = Stream(Sequence(30, 0), 7);
  // The replacement stands at its own end, yet its first byte is expected at offset 10: its
  // position at construction does not matter, while the source's does.
  auto replacement = Stream(Sequence(5, 100), 5);
  TKwReplaceStream stream(TStreamRef::Borrowed(*source), TStreamRef::Borrowed(*replacement), 10);
  EXPECT_EQ(source->Position(), 7);
  EXPECT_EQ(replacement->Position(), 5);
  Bytes buffer(6);
  EXPECT_EQ(stream.Read(buffer.data(), 6), 6);
  // Reading begins at 7: three source bytes up to offset 10, then the first three replacement
  // bytes.
  EXPECT_EQ(buffer, (Bytes{7, 8, 9, 100, 101, 102}));
}

// A source that ends early, before or inside the range, ends the request there.
TEST(KwReplaceStreamViewTest, AShortSourceEndsTheRead) {
  auto shortBefore = Stream(Sequence(10, 0));
  TKwReplaceStream before(TStreamRef::Borrowed(*shortBefore), TStreamRef::Owned(Stream(Sequence(5, 100))), 20);
  // The source stops at 10, before the range begins at 20, so the gap is not filled and no
  // replacement byte appears.
  EXPECT_EQ(ReadAt(before, 0, 50), Sequence(10, 0));

  auto shortInside = Stream(Sequence(30, 0));
  TKwReplaceStream inside(TStreamRef::Borrowed(*shortInside), TStreamRef::Owned(Stream(Sequence(54, 100))), 0);
  EXPECT_EQ(inside.Size(), 30);
  // Size comes from the source and is 30, yet the read delivers the whole 54-byte replacement and
  // stops there, as the source has nothing at offset 54.
  EXPECT_EQ(ReadAt(inside, 0, 100), Sequence(54, 100));
}

struct Ownership {
  bool ownsSource;
  bool ownsReplacement;
};

class KwReplaceStreamOwnershipTest : public ::testing::TestWithParam<Ownership> {};

// Owned streams go with the stream, the source first; borrowed ones stay the caller's.
TEST_P(KwReplaceStreamOwnershipTest, ReleasesWhatItOwnsAndNothingElse) {
  // Declared before both streams because borrowed ones still write their names to it when they are
  // destroyed at the end of the test.
  std::vector<std::string> log;
  auto source = std::make_unique<TLoggedStream>(Sequence(8, 0), "source", &log);
  auto replacement = std::make_unique<TLoggedStream>(Sequence(4, 100), "replacement", &log);
  // Takes the pointer by reference and moves from it only when ownership passes, so a borrowed
  // stream stays with the test.
  const auto ref = [](std::unique_ptr<TLoggedStream>& s, bool owned) {
    return owned ? TStreamRef::Owned(std::move(s)) : TStreamRef::Borrowed(*s);
  };
  {
    // The inner block ends the view's life before the log is compared. Building it must not
    // release anything.
    TKwReplaceStream stream(ref(source, GetParam().ownsSource), ref(replacement, GetParam().ownsReplacement), 2);
    EXPECT_TRUE(log.empty());
  }
  std::vector<std::string> expected;
  if (GetParam().ownsSource) expected.push_back("source");
  if (GetParam().ownsReplacement) expected.push_back("replacement");
  EXPECT_EQ(log, expected);
  // A pointer that was moved from is null, which confirms that ownership left the test exactly
  // when the case says so.
  EXPECT_EQ(source != nullptr, !GetParam().ownsSource);
  EXPECT_EQ(replacement != nullptr, !GetParam().ownsReplacement);
}

INSTANTIATE_TEST_SUITE_P(Flags, KwReplaceStreamOwnershipTest,
                         ::testing::Values(Ownership{false, false}, Ownership{true, false}, Ownership{false, true},
                                           Ownership{true, true}),
                         [](const auto& info) {
                           // Yields names such as OwnsSourceBorrowsReplacement. They must differ
                           // for each of the four combinations, as gtest rejects duplicates.
                           return std::string(info.param.ownsSource ? "OwnsSource" : "BorrowsSource") +
                                  (info.param.ownsReplacement ? "OwnsReplacement" : "BorrowsReplacement");
                         });

}  // namespace replace_stream_test
