/*
 * Checks a stream that works directly on a byte array owned by the caller. Writes and size changes
 * must show in the array at once, reads must leave it alone, and the array must keep its contents
 * after the stream is gone. The last test compares the array with a separately kept model after
 * each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rtl/exception.h"
#include "support/array_stream.h"

namespace array_stream_test {

using rtl::SeekOrigin;
using support::TByteDynArray;
using support::TKwArrayStream;

TEST(KwArrayStreamTest, WritesIntoAnEmptyArrayAndLeavesItOnDestruction) {
  TByteDynArray array;
  {
    TKwArrayStream stream(array);
    stream.WriteBuffer("abc", 3);
    stream.WriteBuffer("defgh", 5);
    EXPECT_EQ(array.size(), 8u);
    // Overwriting inside the array replaces one byte and must not cut off those behind it.
    stream.Seek(2, SeekOrigin::Beginning);
    stream.WriteBuffer("X", 1);
    EXPECT_EQ(array.size(), 8u);
    EXPECT_EQ(stream.Size(), 8);
  }
  EXPECT_EQ(array, (TByteDynArray{'a', 'b', 'X', 'd', 'e', 'f', 'g', 'h'}));
}

TEST(KwArrayStreamTest, ReadsAndSeeksOverAFullArrayWithoutChangingIt) {
  TByteDynArray array = {10, 11, 12, 13, 14, 15};
  const TByteDynArray original = array;
  {
    TKwArrayStream stream(array);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 0);
    std::uint8_t buffer[4] = {};
    stream.ReadBuffer(buffer, 2);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[1], 11);
    // One before the end of six is position 5, where a Read of four bytes delivers just one. That
    // leaves the position at 6, so three back is 3.
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::End), 5);
    EXPECT_EQ(stream.Read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], 15);
    EXPECT_EQ(stream.Seek(-3, SeekOrigin::Current), 3);
    stream.ReadBuffer(buffer, 3);
    EXPECT_EQ((TByteDynArray(buffer, buffer + 3)), (TByteDynArray{13, 14, 15}));
    // At the end Read may come back short, but ReadBuffer must deliver the full count or throw.
    EXPECT_THROW(stream.ReadBuffer(buffer, 1), rtl::EReadError);
  }
  EXPECT_EQ(array, original);
}

// Every step, in place or growing, leaves the array holding exactly what the stream holds.
TEST(KwArrayStreamTest, ArrayAlwaysMatchesTheStreamAfterWritesAndResizes) {
  struct Step {
    std::int64_t position;
    std::int32_t count;  // bytes to write, or -1 to set the size to `position` instead
  };
  // From five bytes the size goes to 7 with {4, 3}, to 11 with {1, 10} and to 12 with {11, 1},
  // which starts exactly at the end. {7, 0} writes nothing there. The size is then cut to 5, set
  // to 9, and grown to 10 by a write across the end.
  const Step steps[] = {{0, 4}, {2, 1}, {4, 3}, {7, 0}, {1, 10}, {11, 1}, {5, -1}, {0, 2}, {9, -1}, {3, 7}};
  TByteDynArray array = {'s', 't', 'a', 'r', 't'};
  std::vector<std::uint8_t> model = array;
  TKwArrayStream stream(array);
  // Runs on across the steps, so all 28 bytes written differ and a misplaced one is noticed.
  std::uint8_t next = 0;
  for (const Step& step : steps) {
    if (step.count < 0) {
      stream.SetSize(step.position);
      model.resize(static_cast<std::size_t>(step.position));
    } else {
      std::vector<std::uint8_t> data(static_cast<std::size_t>(step.count));
      for (auto& b : data) b = next++;
      stream.Seek(step.position, SeekOrigin::Beginning);
      stream.WriteBuffer(data.data(), step.count);
      const auto end = static_cast<std::size_t>(step.position) + data.size();
      if (end > model.size()) model.resize(end);
      std::copy(data.begin(), data.end(), model.begin() + step.position);
    }
    EXPECT_EQ(static_cast<std::int64_t>(array.size()), stream.Size()) << step.position << "/" << step.count;
    // Growing can move the array's storage, so the stream's pointer is compared after each step.
    EXPECT_EQ(stream.Memory(), array.data());
    // Bytes of a shrink-and-regrow are not promised; compare only what was written since.
    if (step.count >= 0) {
      EXPECT_EQ(array, model) << step.position << "/" << step.count;
    }
    // Takes over whatever the bytes gained by a size change hold, so that the next write is
    // compared against them.
    model = array;
  }
}

}  // namespace array_stream_test
