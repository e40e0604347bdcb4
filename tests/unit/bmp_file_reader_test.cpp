// The bytes the bitmap's loader is handed for each kind of BMP file, seen through a bitmap
// that records them in place of decoding, and the run-length decoder on its own.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmp_file_builder.h"
#include "file_bytes.h"
#include "graphics/bmp_file_reader.h"
#include "rtl/bmp_rle.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "rtl/graphic_error.h"
#include "rtl/memory_stream.h"
#include "temp_folder.h"

namespace bmp_file_reader_test {

using namespace testing_support;

// Reads what it is handed as the loader does: front to back, the file header, the info
// header's length, the rest of the info header, then the remainder (here in small pieces),
// asking the stream nothing but its position and size.
class TRecordingBitmap : public rtl::TBitmap {
 public:
  void LoadFromStream(rtl::TStream& stream) override {
    ++loads;
    const std::int64_t available = stream.Size() - stream.Position();
    seen.clear();
    ReadPiece(stream, 14);
    if (ReadPiece(stream, 4) == 4)
      ReadPiece(stream, static_cast<std::int32_t>(std::min<std::uint32_t>(GetLe32(seen, 14) - 4, 4096)));
    while (ReadPiece(stream, 7) > 0) {
    }
    EXPECT_EQ(static_cast<std::int64_t>(seen.size()), available) << "the bytes the stream said were there";
  }

  Bytes seen;
  int loads = 0;

 private:
  std::int32_t ReadPiece(rtl::TStream& stream, std::int32_t count) {
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::max(count, 0)));
    const std::int32_t read = stream.Read(piece.data(), count);
    seen.insert(seen.end(), piece.begin(), piece.begin() + std::max(read, 0));
    return read;
  }
};

std::unique_ptr<rtl::TMemoryStream> Source(const Bytes& bytes, std::int64_t position = 0) {
  auto stream = std::make_unique<rtl::TMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  stream->SetPosition(position);
  return stream;
}

Bytes Seen(const Bytes& file) {
  TRecordingBitmap bitmap;
  graphics::LoadBmpStream(*Source(file), bitmap);
  EXPECT_EQ(bitmap.loads, 1);
  return bitmap.seen;
}

Bytes Sequence(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

Bytes Prefix(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

Bytes WithField(Bytes file, std::size_t at, std::uint32_t value) {
  PutLe(file, at, value);
  return file;
}

struct FileCase {
  std::string name;
  Bytes file;
  Bytes expected;  // what the loader must see
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class BmpLoaderInputTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(BmpLoaderInputTest, TheLoaderSeesTheRepairedFile) { EXPECT_EQ(Seen(GetParam().file), GetParam().expected); }

// Files whose rows or header the repairs do not touch.
FileCase Unchanged(std::string name, Bytes file) { return {std::move(name), file, file}; }

const BmpFields kRle4{.width = 4, .height = -2, .bitCount = 4, .compression = 2};
const BmpFields kRle8FourBits{.width = 4, .height = 2, .bitCount = 4, .compression = 1};
const BmpFields kCoreHeader{.width = 2, .height = -2, .bitCount = 24, .infoSize = 12};
const BmpFields kV4Header{.width = 2, .height = -2, .bitCount = 24, .infoSize = 108};
const BmpFields kV5Header{.width = 2, .height = -2, .bitCount = 24, .infoSize = 124};
const BmpFields kPngInside{.width = 2, .height = -2, .bitCount = 0, .compression = 5};

INSTANTIATE_TEST_SUITE_P(
    ReadThroughUnchanged, BmpLoaderInputTest,
    ::testing::Values(Unchanged("Empty", {}), Unchanged("TenBytes", Sequence(10, 1)),
                      Unchanged("FiftyThreeBytes", Prefix(BmpFile({.height = -1}, {}, Bytes(4, 0)), 53)),
                      Unchanged("FourBitRunLength", BmpFile(kRle4, ColourTable(16), {0, 4, 0x12, 0x34, 0, 1})),
                      Unchanged("RunLengthOfFourBits", BmpFile(kRle8FourBits, ColourTable(16), {2, 0x11, 0, 1})),
                      Unchanged("CoreHeader", BmpFile(kCoreHeader, {}, Sequence(16, 1))),
                      Unchanged("V4HeaderTopDown", BmpFile(kV4Header, Bytes(68, 0xA4), Sequence(16, 1))),
                      // The header crosses byte 54: the loader's one read of it must return it in file order.
                      Unchanged("V5HeaderTopDown", BmpFile(kV5Header, Sequence(84, 100), Sequence(16, 1))),
                      Unchanged("PngInside", BmpFile(kPngInside, {}, ToBytes("\x89PNG")))),
    [](const auto& info) { return info.param.name; });

const BmpFields kBottomUp24{.width = 3, .height = 2, .bitCount = 24, .sizeImage = 0};
const BmpFields kBitFields16{.width = 3, .height = 2, .bitCount = 16, .compression = 3, .sizeImage = 999};
const BmpFields kBottomUp1{.width = 33, .height = 3, .bitCount = 1, .sizeImage = 5};
const Bytes kMasks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(ImageSizeRepair, BmpLoaderInputTest,
                         ::testing::Values(
                             // Rows of 3 x 24 bits take 12 bytes; 3 x 16 bits 8; 33 x 1 bit 8.
                             FileCase{"TwentyFourBitsWithoutImageSize", BmpFile(kBottomUp24, {}, Sequence(24, 1)),
                                      WithField(BmpFile(kBottomUp24, {}, Sequence(24, 1)), 34, 24)},
                             FileCase{"BitFieldsWithAWrongImageSize", BmpFile(kBitFields16, kMasks565, Sequence(16, 1)),
                                      WithField(BmpFile(kBitFields16, kMasks565, Sequence(16, 1)), 34, 16)},
                             FileCase{"OneBitRowsPaddedToFourBytes",
                                      BmpFile(kBottomUp1, ColourTable(2), Sequence(24, 1)),
                                      WithField(BmpFile(kBottomUp1, ColourTable(2), Sequence(24, 1)), 34, 24)}),
                         [](const auto& info) { return info.param.name; });

// Top-down rows come out bottom-up: the file's first row lands last.
const Bytes kRowsTopDown8 = {1, 2, 3, 0, 4, 5, 6, 0};
const Bytes kRowsBottomUp8 = {4, 5, 6, 0, 1, 2, 3, 0};
const Bytes kRowsTopDown24 = Concat({Sequence(8, 10), Sequence(8, 20), Sequence(8, 30)});
const Bytes kRowsBottomUp24 = Concat({Sequence(8, 30), Sequence(8, 20), Sequence(8, 10)});

INSTANTIATE_TEST_SUITE_P(
    TopDownFlip, BmpLoaderInputTest,
    ::testing::Values(
        FileCase{"EightBits", BmpFile({.width = 3, .height = -2, .sizeImage = 77}, ColourTable(256), kRowsTopDown8),
                 BmpFile({.width = 3, .height = 2, .sizeImage = 8}, ColourTable(256), kRowsBottomUp8)},
        // Bytes after the rows are left out: bfSize ends with the last row.
        FileCase{"TwentyFourBitsWithTrailingBytes",
                 BmpFile({.width = 2, .height = -3, .bitCount = 24}, {}, Concat({kRowsTopDown24, Sequence(5, 99)})),
                 BmpFile({.width = 2, .height = 3, .bitCount = 24, .sizeImage = 24}, {}, kRowsBottomUp24)},
        FileCase{"BitFieldsKeepTheirMasks",
                 BmpFile({.width = 3, .height = -2, .bitCount = 16, .compression = 3}, kMasks565, Sequence(16, 1)),
                 BmpFile({.width = 3, .height = 2, .bitCount = 16, .compression = 3, .sizeImage = 16}, kMasks565,
                         Concat({Sequence(8, 9), Sequence(8, 1)}))}),
    [](const auto& info) { return info.param.name; });

// 3 x 2 pixels, rows of 4 bytes; the first row decoded is the bottom row of a bottom-up file.
const Bytes kRle8Data = {3, 1, 0, 0, 2, 2};
const BmpFields kExpanded{.width = 3, .height = 2, .sizeImage = 8};

INSTANTIATE_TEST_SUITE_P(
    RunLengthExpansion, BmpLoaderInputTest,
    ::testing::Values(
        // A run behind bfSize is not part of the image.
        FileCase{"BottomUpStopsAtFileSize",
                 BmpFile({.width = 3, .height = 2, .compression = 1, .sizeImage = 6, .fileSize = 54 + 1024 + 6},
                         ColourTable(256), Concat({kRle8Data, {2, 7}})),
                 BmpFile(kExpanded, ColourTable(256), {1, 1, 1, 0, 2, 2, 0, 0})},
        FileCase{"TopDownFirstRowOnTop",
                 BmpFile({.width = 3, .height = -2, .compression = 1}, ColourTable(256), kRle8Data),
                 BmpFile(kExpanded, ColourTable(256), {2, 2, 0, 0, 1, 1, 1, 0})},
        // The file ends before bfSize says: decoded as far as it goes.
        FileCase{"ShortDataDecodesWhatThereIs",
                 BmpFile({.width = 3, .height = 2, .compression = 1, .fileSize = 5000}, ColourTable(256), {2, 9, 0}),
                 BmpFile(kExpanded, ColourTable(256), {9, 9, 0, 0, 0, 0, 0, 0})},
        // The colour table is cut short by the end of the file: its missing bytes are zero.
        FileCase{"MissingColourTableBytesAreZero",
                 BmpFile({.width = 3, .height = 2, .compression = 1, .fileSize = 54 + 16, .offBits = 54 + 16},
                         Sequence(6, 1), {}),
                 BmpFile({.width = 3, .height = 2, .sizeImage = 8, .fileSize = 54 + 16 + 8},
                         Concat({Sequence(6, 1), Bytes(10, 0)}), Bytes(8, 0))}),
    [](const auto& info) { return info.param.name; });

// Converted in memory and read through alike.
TEST(BmpLoaderInputTest, ReadsFromTheSourcesPositionOn) {
  const Bytes topDown = BmpFile({.width = 3, .height = -2}, ColourTable(256), kRowsTopDown8);
  const Bytes bottomUp = BmpFile({.width = 3, .height = 2}, ColourTable(256), kRowsBottomUp8);
  const Bytes expected = BmpFile({.width = 3, .height = 2, .sizeImage = 8}, ColourTable(256), kRowsBottomUp8);
  for (const Bytes& file : {topDown, bottomUp}) {
    TRecordingBitmap bitmap;
    graphics::LoadBmpStream(*Source(Concat({ToBytes("junk"), file}), 4), bitmap);
    EXPECT_EQ(bitmap.seen, expected);
  }
}

TEST(BmpLoaderInputTest, ATopDownFileShortOfItsRowsFailsWithAReadError) {
  const Bytes file = BmpFile({.width = 3, .height = -2}, ColourTable(256), {1, 2, 3, 0, 4, 5, 6});
  TRecordingBitmap bitmap;
  try {
    graphics::LoadBmpStream(*Source(file), bitmap);
    FAIL() << "loaded";
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_EQ(bitmap.loads, 0);
}

struct RejectedCase {
  std::string name;
  BmpFields fields;
};

void PrintTo(const RejectedCase& c, std::ostream* out) { *out << c.name; }

class BmpRejectedHeaderTest : public ::testing::TestWithParam<RejectedCase> {};

// Refused from the 54 header bytes alone: the source is not read past them, and the loader
// never runs.
TEST_P(BmpRejectedHeaderTest, IsNotAValidBitmap) {
  const Bytes file = BmpFile(GetParam().fields, ColourTable(256), Bytes(64, 1));
  const auto source = Source(file);
  TRecordingBitmap bitmap;
  try {
    graphics::LoadBmpStream(*source, bitmap);
    FAIL() << "loaded";
  } catch (const rtl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Bitmap image is not valid");
  }
  EXPECT_EQ(source->Position(), 54);
  EXPECT_EQ(bitmap.loads, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BmpRejectedHeaderTest,
    ::testing::Values(
        RejectedCase{"TopDownOffsetInsideTheHeaders", {.width = 4, .height = -2, .offBits = 53}},
        RejectedCase{"RunLengthOffsetInsideTheHeaders", {.width = 4, .height = 2, .compression = 1, .offBits = 0}},
        RejectedCase{"RunLengthFileSizeBeforeTheData", {.width = 4, .height = 2, .compression = 1, .fileSize = 1077}},
        RejectedCase{"TopDownWidthZero", {.width = 0, .height = -2}},
        RejectedCase{"RunLengthWidthNegative", {.width = -4, .height = 2, .compression = 1}},
        RejectedCase{"BottomUpWidthZero", {.width = 0, .height = 2, .bitCount = 24}},
        RejectedCase{"TopDownRowsOverflow", {.width = INT32_MAX, .height = INT32_MIN, .bitCount = 32}},
        RejectedCase{"RunLengthOverTwoGiB", {.width = 65536, .height = 40000, .compression = 1}},
        RejectedCase{"BottomUpOverTwoGiB", {.width = 30000, .height = 30000, .bitCount = 24}},
        RejectedCase{"TopDownFileOverTwoGiB", {.width = 4, .height = -2, .offBits = 0xFFFFFFF0}},
        // A few bytes of run-length file must not take gigabytes: the gap before the pixels is
        // at most what the file holds or a whole table missing, and the image at most 16 MiB or
        // 1024 times its data.
        RejectedCase{"RunLengthOffsetFarPastTheFile",
                     {.width = 4, .height = 2, .compression = 1, .fileSize = 0x7FFFFFFF, .offBits = 0x70000000}},
        RejectedCase{"RunLengthImageOfAFewBytes", {.width = 20000, .height = 20000, .compression = 1}}),
    [](const auto& info) { return info.param.name; });

// ---- Files and the resources of a failed load

TEST(BmpFileReaderTest, AFailedLoadReleasesTheFileAndTheBitmapItMade) {
  TempFolder folder;
  const std::string path = folder.File("bad.bmp");
  WriteAll(path, BmpFile({.width = 4, .height = -2, .offBits = 20}, {}, Bytes(8, 0)));
  EXPECT_THROW(graphics::LoadBmpFile(path), rtl::EInvalidGraphic);
  // Converted in memory, then refused by the loader (not starting "BM").
  Bytes notBm = BmpFile({.width = 1, .height = -1}, {}, Bytes(4, 0));
  notBm[0] = 'X';
  WriteAll(path, notBm);
  EXPECT_THROW(graphics::LoadBmpFile(path), rtl::EInvalidGraphic);
  rtl::TFileStream again(path, rtl::fmOpenRead | rtl::fmShareExclusive);
}

TEST(BmpFileReaderTest, TheFileIsOpenedWithoutSharing) {
  TempFolder folder;
  const std::string path = folder.File("held.bmp");
  WriteAll(path, BmpFile({}, ColourTable(256), Bytes(4, 0)));
  rtl::TFileStream held(path, rtl::fmOpenRead | rtl::fmShareDenyNone);
  TRecordingBitmap bitmap;
  try {
    graphics::LoadBmpFile(path, bitmap);
    FAIL() << "opened";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot open file \"" + path + "\". ", 0), 0u) << e.Message();
  }
}

TEST(BmpFileReaderTest, LoadsTheWholeFileIntoTheTarget) {
  TempFolder folder;
  const std::string path = folder.File("tree.bmp");
  const Bytes file = BmpFile({.width = 3, .height = -2}, ColourTable(256), kRowsTopDown8);
  WriteAll(path, file);
  TRecordingBitmap bitmap;
  EXPECT_EQ(&graphics::LoadBmpFile(path, bitmap), &bitmap);
  EXPECT_EQ(bitmap.seen, BmpFile({.width = 3, .height = 2, .sizeImage = 8}, ColourTable(256), kRowsBottomUp8));
}

// ---- The run-length decoder: 4 x 3 pixels, rows of 4 bytes, memory row 0 first

struct Rle8Case {
  std::string name;
  bool topDown;
  Bytes data;
  Bytes expected;
};

void PrintTo(const Rle8Case& c, std::ostream* out) { *out << c.name; }

class BmpRle8DecoderTest : public ::testing::TestWithParam<Rle8Case> {};

TEST_P(BmpRle8DecoderTest, WritesOnlyInsideThePixelArea) {
  // Exactly the area, so that a write outside it is a sanitizer's finding.
  auto pixels = std::make_unique<std::uint8_t[]>(12);
  std::fill_n(pixels.get(), 12, 0);
  rtl::ExpandBmpRle(GetParam().data, 8, 4, GetParam().topDown, std::span<std::uint8_t>(pixels.get(), 12));
  EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 12), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, BmpRle8DecoderTest,
    ::testing::Values(
        Rle8Case{"RowsEndedByEndOfLine",
                 false,
                 {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 4, 4},
                 {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
        Rle8Case{"TopDownFirstRowIsTheLastInMemory",
                 true,
                 {4, 1, 0, 0, 4, 2, 0, 0, 2, 3},
                 {3, 3, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1}},
        Rle8Case{"ARunContinuesOnTheNextRow", false, {6, 7, 0, 0, 2, 9}, {7, 7, 7, 7, 9, 9, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"ARunIsCutAtTheEndOfTheImage", false, {0, 2, 2, 2, 10, 5, 1, 8}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5}},
        Rle8Case{"TopDownRunIsCutAtTheEndOfTheImage", true, {0, 2, 3, 0, 9, 6}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}},
        Rle8Case{
            "DeltaMovesAcrossAndUp", false, {1, 1, 0, 2, 1, 1, 1, 2, 0, 0, 1, 3}, {1, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0}},
        Rle8Case{"TopDownDeltaMovesDown", true, {0, 2, 1, 1, 1, 4}, {0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"ADeltaWithoutItsBytesStops", false, {1, 3, 0, 2, 5}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"EndOfBitmapStops", false, {2, 4, 0, 1, 2, 6}, {4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"ALoneLastByteIsIgnored", false, {2, 4, 3}, {4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"AnOddAbsoluteBlockSkipsItsPadding",
                 false,
                 {0, 3, 1, 2, 3, 0xEE, 2, 9},
                 {1, 2, 3, 9, 9, 0, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"AnAbsoluteBlockIsCutAtTheEndOfTheData", false, {0, 5, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Rle8Case{"AnAbsoluteBlockIsCutAtTheEndOfTheImage",
                 false,
                 {0, 2, 2, 2, 0, 4, 1, 2, 3, 4, 1, 8},
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        // Each leaves the image and stops: nothing after it is written.
        Rle8Case{"LeavingPastTheTopStops", false, {0, 2, 0, 3, 1, 5, 0, 0, 0, 0, 0, 0, 4, 8}, Bytes(12, 0)},
        Rle8Case{"TopDownLeavingBelowTheBottomStops", true, {0, 0, 0, 0, 0, 0, 4, 8}, Bytes(12, 0)},
        Rle8Case{"TopDownDeltaBelowTheBottomStops", true, {0, 2, 0, 9, 4, 8}, Bytes(12, 0)}),
    [](const auto& info) { return info.param.name; });

}  // namespace bmp_file_reader_test
