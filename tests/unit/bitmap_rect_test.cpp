// The row copy between a packed buffer and a rectangle of a bitmap: whole bytes per pixel,
// clipping to the bitmap with the buffer keeping the whole rectangle's layout, and the same
// picture rows whether the bitmap keeps its rows bottom-up or top-down.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "graphics/bitmap_rect.h"
#include "graphics/bytes_per_pixel.h"
#include "rtl/bitmap.h"
#include "rtl/exception.h"

namespace bitmap_rect_test {

using rtl::TBitmap;
using rtl::TRect;
using Bytes = std::vector<std::uint8_t>;

// Marks bytes that must stay untouched. No pattern used here produces it: PixelByte reaches at
// most 149 in these bitmaps, and the buffer pattern at most 200, while this is 238.
constexpr std::uint8_t kSentinel = 0xEE;

struct BytesPerPixelCase {
  const char* name;
  rtl::TPixelFormat format;
  int bytes;  // 0: assertion failure
};

class BytesPerPixel : public testing::TestWithParam<BytesPerPixelCase> {};

TEST_P(BytesPerPixel, FollowsThePixelFormat) {
  const BytesPerPixelCase& c = GetParam();
  // No size is set, as the answer depends on the format alone and not on there being an image.
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  if (c.bytes != 0) {
    EXPECT_EQ(graphics::BytesPerPixel(bitmap), c.bytes);
    return;
  }
  try {
    graphics::BytesPerPixel(bitmap);
    // Reached only when nothing was thrown; without it a call that returned normally would pass.
    ADD_FAILURE() << "no assertion failure";
  } catch (const rtl::EAssertionFailed& failure) {
    // The exact text is part of what is checked, so rewording the assertion breaks this test and
    // the four-bit copy test below.
    EXPECT_EQ(failure.Message(), "Assertion failure (KwGraphics, line 598)");
    EXPECT_NE(failure.Address(), nullptr);
  }
}

// Fifteen bits still fill two bytes. Formats below one byte per pixel, and those whose layout is
// left to the device or the caller, have no answer and must fail.
INSTANTIATE_TEST_SUITE_P(
    Formats, BytesPerPixel,
    testing::Values(BytesPerPixelCase{"EightBit", rtl::pf8bit, 1}, BytesPerPixelCase{"FifteenBit", rtl::pf15bit, 2},
                    BytesPerPixelCase{"SixteenBit", rtl::pf16bit, 2},
                    BytesPerPixelCase{"TwentyFourBit", rtl::pf24bit, 3},
                    BytesPerPixelCase{"ThirtyTwoBit", rtl::pf32bit, 4}, BytesPerPixelCase{"OneBit", rtl::pf1bit, 0},
                    BytesPerPixelCase{"FourBit", rtl::pf4bit, 0},
                    BytesPerPixelCase{"DeviceDependent", rtl::pfDevice, 0},
                    BytesPerPixelCase{"Custom", rtl::pfCustom, 0}),
    [](const testing::TestParamInfo<BytesPerPixelCase>& info) { return std::string(info.param.name); });

// A 5 x 3 bitmap whose every byte (row padding included) has a value of its own. Five pixels
// leave padding at the end of the rows of all but the 32-bit layout.
constexpr std::int32_t kWidth = 5;
constexpr std::int32_t kHeight = 3;

// Four values are set aside per pixel and sixty per row, which keeps bytes apart for up to four
// bytes per pixel and fifteen pixels per row. Byte 1 of pixel (2, 1) is 60 + 8 + 1 + 1 = 70. The
// added 1 keeps zero out of the pattern, so cleared memory cannot pass for a pixel.
std::uint8_t PixelByte(std::int64_t x, std::int64_t y, int byte) {
  return static_cast<std::uint8_t>(y * 60 + x * 4 + byte + 1);
}

// Fills the whole stride, padding included, either with the pattern or with the sentinel. Order
// and format are set while the bitmap is still empty, so no pixels need converting. The format
// must have whole bytes per pixel, or BytesPerPixel throws.
void MakeBitmap(TBitmap& bitmap, rtl::TPixelFormat format, rtl::TRowOrder order, bool pattern) {
  bitmap.SetRowOrder(order);
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(kWidth, kHeight);
  const int p = graphics::BytesPerPixel(bitmap);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    // In 24 bits a row is 15 bytes padded to 16; byte 15 counts as byte 0 of a sixth pixel, x = 5,
    // and in row 0 gets 21.
    for (std::int64_t i = 0; i < bitmap.RowStride(); ++i)
      row[i] = pattern ? PixelByte(i / p, y, static_cast<int>(i % p)) : kSentinel;
  }
}

// Takes the padding along, so a copy that runs past the last pixel of a row shows up.
Bytes RowOf(const TBitmap& bitmap, std::int32_t y) {
  return Bytes(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.RowStride());
}

// The packed size, without row padding: {-2, 0, 2, 3} at three bytes is 4 * 3 * 3 = 36. The
// rectangle must not be inverted, as a negative side would turn into a huge unsigned number.
std::size_t BufferSize(const TRect& rect, int p) {
  return static_cast<std::size_t>(rect.right - rect.left) * static_cast<std::size_t>(rect.bottom - rect.top) *
         static_cast<std::size_t>(p);
}

bool Inside(std::int64_t x, std::int64_t y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

struct ClipCase {
  const char* name;
  TRect rect;
};

struct ClipParam {
  ClipCase clip;
  rtl::TPixelFormat format;
  rtl::TRowOrder order;
};

class Clipping : public testing::TestWithParam<ClipParam> {};

TEST_P(Clipping, BitmapToBufferCopiesTheOverlapIntoTheWholeRectanglesLayout) {
  const ClipParam& c = GetParam();
  TBitmap bitmap;
  MakeBitmap(bitmap, c.format, c.order, true);
  const int p = graphics::BytesPerPixel(bitmap);
  const TRect& r = c.clip.rect;
  // Starts as all sentinel, so the parts of the rectangle outside the bitmap must come back that
  // way. For {-2, 0, 2, 3} in 8 bits the first buffer row becomes 0xEE, 0xEE, 1, 5.
  Bytes buffer(BufferSize(r, p), kSentinel);
  graphics::CopyBitmapToBuffer(buffer, bitmap, r);

  Bytes expected;
  for (std::int64_t y = r.top; y < r.bottom; ++y) {
    for (std::int64_t x = r.left; x < r.right; ++x) {
      for (int byte = 0; byte < p; ++byte) expected.push_back(Inside(x, y) ? PixelByte(x, y, byte) : kSentinel);
    }
  }
  EXPECT_EQ(buffer, expected);
}

TEST_P(Clipping, BufferToBitmapWritesOnlyTheOverlapFromTheWholeRectanglesLayout) {
  const ClipParam& c = GetParam();
  TBitmap bitmap;
  MakeBitmap(bitmap, c.format, c.order, false);
  const int p = graphics::BytesPerPixel(bitmap);
  const TRect& r = c.clip.rect;
  Bytes buffer(BufferSize(r, p));
  // Values run from 1 to 200 and then repeat. The largest case, 8 x 7 pixels of four bytes, needs
  // 224 bytes, so it wraps once.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i % 200 + 1);
  const Bytes original = buffer;
  graphics::CopyBufferToBitmap(buffer, bitmap, r);
  // The buffer is only the source here and must not be written to.
  EXPECT_EQ(buffer, original);

  // Bytes from one buffer row to the next, with no padding. For {-2, 0, 2, 3} at three bytes it is
  // 12, so bitmap pixel (0, 1) comes from offset 12 + 2 * 3 = 18.
  const std::int64_t stride = (static_cast<std::int64_t>(r.right) - r.left) * p;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    // Padding and pixels outside the rectangle keep the sentinel; only the overlap is filled in
    // below.
    Bytes expected(static_cast<std::size_t>(bitmap.RowStride()), kSentinel);
    for (std::int32_t x = 0; x < kWidth; ++x) {
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      for (int byte = 0; byte < p; ++byte) {
        expected[static_cast<std::size_t>(x * p + byte)] =
            buffer[static_cast<std::size_t>((y - r.top) * stride + (x - r.left) * p + byte)];
      }
    }
    EXPECT_EQ(RowOf(bitmap, y), expected) << "row " << y;
  }
}

// Right and bottom are exclusive, so the cases that lie entirely outside touch an edge without
// sharing a pixel: EntirelyLeft ends at x = 0 and EntirelyRight starts at x = 5, the width.
const ClipCase kClipCases[] = {
    {"Whole", {0, 0, 5, 3}},
    {"Inside", {1, 1, 3, 2}},
    {"StartsLeftOfTheBitmap", {-2, 0, 2, 3}},
    {"StartsAboveTheBitmap", {0, -2, 5, 1}},
    {"ReachesPastTheRightEdge", {2, 0, 7, 3}},
    {"ReachesPastTheBottom", {0, 1, 5, 6}},
    {"ReachesPastEveryEdge", {-1, -2, 7, 5}},
    {"AboveAndLeftOnly", {-3, -3, 1, 1}},
    {"EntirelyLeft", {-3, 0, 0, 3}},
    {"EntirelyAbove", {0, -3, 5, 0}},
    {"EntirelyRight", {5, 0, 7, 3}},
    {"EntirelyBelow", {0, 3, 5, 5}},
    {"Empty", {1, 1, 1, 1}},
};

// Crosses the 13 rectangles with four formats and two row orders, 104 cases in all.
std::vector<ClipParam> ClipParams() {
  std::vector<ClipParam> params;
  for (const ClipCase& clip : kClipCases) {
    for (const rtl::TPixelFormat format : {rtl::pf8bit, rtl::pf16bit, rtl::pf24bit, rtl::pf32bit}) {
      for (const rtl::TRowOrder order : {rtl::roBottomUp, rtl::roTopDown}) params.push_back({clip, format, order});
    }
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Rectangles, Clipping, testing::ValuesIn(ClipParams()),
                         [](const testing::TestParamInfo<ClipParam>& info) {
                           // Test names must be unique and free of spaces and punctuation, hence
                           // names such as Whole_8bit_BottomUp.
                           return std::string(info.param.clip.name) + "_" +
                                  std::to_string(rtl::BitsPerPixel(info.param.format)) + "bit_" +
                                  (info.param.order == rtl::roTopDown ? "TopDown" : "BottomUp");
                         });

TEST(CopyBitmapRect, TheBufferRowBelongsToThePictureRowWhateverTheRowOrder) {
  TBitmap bottomUp;
  TBitmap topDown;
  MakeBitmap(bottomUp, rtl::pf24bit, rtl::roBottomUp, true);
  MakeBitmap(topDown, rtl::pf24bit, rtl::roTopDown, true);
  // The whole bitmap packed: 5 * 3 * 3 = 45 bytes, so a buffer row is 15 bytes although a bitmap
  // row takes 16.
  Bytes fromBottomUp(BufferSize(bottomUp.ClipRect(), 3));
  Bytes fromTopDown(fromBottomUp.size());
  graphics::CopyBitmapToBuffer(fromBottomUp, bottomUp, bottomUp.ClipRect());
  graphics::CopyBitmapToBuffer(fromTopDown, topDown, topDown.ClipRect());
  EXPECT_EQ(fromTopDown, fromBottomUp);
  // The first buffer row is the top row.
  EXPECT_EQ(Bytes(fromTopDown.begin(), fromTopDown.begin() + 15), Bytes(topDown.ScanLine(0), topDown.ScanLine(0) + 15));
}

// Nothing to move: neither the buffer nor the bitmap changes, and bytes per pixel are not
// asked, so a format without whole bytes passes too.
struct NothingCase {
  const char* name;
  rtl::TPixelFormat format;
  std::int32_t width;
  TRect rect;
};

class NothingToMove : public testing::TestWithParam<NothingCase> {};

TEST_P(NothingToMove, LeavesBufferAndBitmapAlone) {
  const NothingCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  bitmap.SetSize(c.width, kHeight);
  // An empty bitmap has no rows, and asking for one would throw.
  if (!bitmap.Empty()) {
    for (std::int32_t y = 0; y < kHeight; ++y) std::fill_n(bitmap.ScanLine(y), bitmap.RowStride(), kSentinel);
  }
  // Differs from the sentinel in the bitmap, so a byte moved in either direction would be seen.
  Bytes buffer(64, 0x11);
  graphics::CopyBitmapToBuffer(buffer, bitmap, c.rect);
  graphics::CopyBufferToBitmap(buffer, bitmap, c.rect);
  EXPECT_EQ(buffer, Bytes(64, 0x11));
  if (!bitmap.Empty()) {
    for (std::int32_t y = 0; y < kHeight; ++y) {
      EXPECT_EQ(RowOf(bitmap, y), Bytes(static_cast<std::size_t>(bitmap.RowStride()), kSentinel)) << "row " << y;
    }
  }
}

// Two rectangles are inverted, one bitmap has no width, and the four-bit ones only touch the
// bitmap's edge. Each leaves no overlap.
INSTANTIATE_TEST_SUITE_P(Cases, NothingToMove,
                         testing::Values(NothingCase{"InvertedAcross", rtl::pf8bit, kWidth, {3, 0, 1, 3}},
                                         NothingCase{"InvertedDown", rtl::pf8bit, kWidth, {0, 2, 4, 1}},
                                         NothingCase{"EmptyBitmap", rtl::pf24bit, 0, {0, 0, 1, 1}},
                                         NothingCase{"FourBitRightOfTheBitmap", rtl::pf4bit, kWidth, {kWidth, 0, 7, 3}},
                                         NothingCase{"FourBitLeftOfTheBitmap", rtl::pf4bit, kWidth, {-2, 0, 0, 3}}),
                         [](const testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

TEST(CopyBitmapRect, APixelFormatWithoutWholeBytesFailsWhenThereIsSomethingToMove) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(rtl::pf4bit);
  bitmap.SetSize(4, 3);
  Bytes buffer(64, kSentinel);
  try {
    // One pixel of overlap is enough for the bytes per pixel to be asked, and so for the failure.
    graphics::CopyBitmapToBuffer(buffer, bitmap, TRect{0, 0, 1, 1});
    ADD_FAILURE() << "no assertion failure";
  } catch (const rtl::EAssertionFailed& failure) {
    EXPECT_EQ(failure.Message(), "Assertion failure (KwGraphics, line 598)");
  }
  EXPECT_EQ(buffer, Bytes(64, kSentinel));
}

// No buffer can hold such a rectangle: its offsets do not fit in 64 bits, and nothing is moved.
TEST(CopyBitmapRect, ARectangleWhoseOffsetsOverflowIsARangeError) {
  TBitmap bitmap;
  MakeBitmap(bitmap, rtl::pf32bit, rtl::roBottomUp, false);
  // Width and height both come to 2^32 - 1; at four bytes per pixel the layout would need almost
  // 2^66 bytes. The rectangle covers the whole bitmap, so it cannot be passed over as nothing to
  // move.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  Bytes buffer(16, 1);
  EXPECT_THROW(graphics::CopyBufferToBitmap(buffer, bitmap, TRect{kMin, kMin, kMax, kMax}), rtl::ERangeError);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    EXPECT_EQ(RowOf(bitmap, y), Bytes(static_cast<std::size_t>(bitmap.RowStride()), kSentinel));
  }
}

// A buffer shorter than the rectangle's layout is refused before anything is moved, either way.
TEST(CopyBitmapRect, ABufferShorterThanTheRectangleIsARangeError) {
  TBitmap bitmap;
  MakeBitmap(bitmap, rtl::pf24bit, rtl::roBottomUp, false);
  const TRect rect{1, 1, 3, 3};
  // One byte short: 2 x 2 pixels of three bytes need 12, and the buffer has 11. The first row of 6
  // would still fit, so the checks below show that the size is tested before that row is moved.
  Bytes buffer(BufferSize(rect, 3) - 1, 1);
  EXPECT_THROW(graphics::CopyBufferToBitmap(buffer, bitmap, rect), rtl::ERangeError);
  EXPECT_THROW(graphics::CopyBitmapToBuffer(buffer, bitmap, rect), rtl::ERangeError);
  EXPECT_EQ(buffer, Bytes(BufferSize(rect, 3) - 1, 1));
  for (std::int32_t y = 0; y < kHeight; ++y) {
    EXPECT_EQ(RowOf(bitmap, y), Bytes(static_cast<std::size_t>(bitmap.RowStride()), kSentinel));
  }
}

}  // namespace bitmap_rect_test
