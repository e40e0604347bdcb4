// PNG files to picture records and back: indexes and palettes kept exactly, other pictures cut
// to 8-bit blue, green, red, the same bytes for the same record, and files that cannot be
// read refused before anything their header claims is allocated.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/png/png_error.h"
#include "lod/picture/picture_record.h"
#include "lod/png/picture_png.h"
#include "picture_bytes.h"
#include "png_file_builder.h"
#include "tests/unit/largest_allocation.h"

namespace png_codec_test {

using namespace testing_support;

// At 1 bit the 13 pixels take 2 bytes and leave 3 bits over, at 2 bits 4 bytes with 6 over, at 4
// bits 7 bytes with 4 over. A width that is a multiple of 8 would leave none, and a reader that
// ran rows together would go unnoticed.
constexpr std::uint32_t kWidth = 13;  // leaves padding bits in every row at 1, 2 and 4 bits
// With 13 columns, 7 rows give each of the seven interlace passes at least one pixel.
constexpr std::uint32_t kHeight = 7;

// Red, green, blue triples cut to 8 bits. The red values differ for all 256 entries, because 3 and
// 256 share no factor, and no entry is black: entry 0 is 1, 200, 0. Padded black therefore cannot
// be mistaken for a colour of the palette.
Bytes Palette(std::uint32_t colours) {
  Bytes triples;
  for (std::uint32_t i = 0; i < colours; ++i) {
    triples.insert(triples.end(), {static_cast<std::uint8_t>(i * 3 + 1), static_cast<std::uint8_t>(200 - i),
                                   static_cast<std::uint8_t>(i * 11)});
  }
  return triples;
}

// One index per pixel, top row first, each below 2^depth. At 2 bits row 0 runs 0, 1, 2, 3, 0 and
// row 1 starts at 3, so a shifted pixel or a swapped row changes the result. The elements are 16
// bits wide because the same PngImage field also carries 16-bit samples.
std::vector<std::uint16_t> Indexes(std::uint32_t depth, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint16_t> indexes;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x)
      indexes.push_back(static_cast<std::uint16_t>((x * 5 + y * 3) % (1u << depth)));
  }
  return indexes;
}

// Copies the pixel bytes out, so that a mismatch in length fails the comparison as well as a
// mismatch in value.
Bytes RecordPixels(const lod::TPictureRecord& record) {
  const lod::TPictureLayout layout = lod::PictureLayoutOf(record.Data);
  const auto pixels = lod::PixelsOf(record.Data, layout);
  return Bytes(pixels.begin(), pixels.end());
}

Bytes RecordPalette(const lod::TPictureRecord& record) {
  const lod::TPictureLayout layout = lod::PictureLayoutOf(record.Data);
  const auto palette = lod::PaletteOf(record.Data, layout);
  return Bytes(palette.begin(), palette.end());
}

struct IndexedCase {
  std::uint8_t depth;
  bool interlaced;
};

std::string IndexedName(const testing::TestParamInfo<IndexedCase>& info) {
  return "depth" + std::to_string(info.param.depth) + (info.param.interlaced ? "Interlaced" : "");
}

class IndexedPng : public testing::TestWithParam<IndexedCase> {};

// The file stores the indexes packed at the given depth, but the record must hold one byte for
// each. The 91 expected bytes are exactly 13 x 7, so padding between rows would fail here too.
TEST_P(IndexedPng, KeepsItsIndexesAndPadsItsPaletteWithBlack) {
  const std::uint8_t depth = GetParam().depth;
  const std::uint32_t colours = depth == 8 ? 256 : (1u << depth);
  PngImage image{kWidth,           kHeight, depth, 3, GetParam().interlaced, Indexes(depth, kWidth, kHeight),
                 Palette(colours), {}};

  const lod::TPictureRecord record = lod::RecordOfPngFile(PngFile(image));

  EXPECT_EQ(record.EntryType, lod::kEntryTypePicture8);
  const lod::TPictureLayout layout = lod::PictureLayoutOf(record.Data);
  EXPECT_EQ(layout.width, 13);
  EXPECT_EQ(layout.height, 7);
  EXPECT_EQ(RecordPixels(record), Bytes(image.samples.begin(), image.samples.end()));
  Bytes palette = image.palette;
  // 256 colours of 3 bytes. At 2 bits the file brings 12 bytes and the other 756 must be zero.
  palette.resize(768, 0);
  EXPECT_EQ(RecordPalette(record), palette);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, IndexedPng,
                         testing::Values(IndexedCase{1, false}, IndexedCase{1, true}, IndexedCase{2, false},
                                         IndexedCase{2, true}, IndexedCase{4, false}, IndexedCase{4, true},
                                         IndexedCase{8, false}, IndexedCase{8, true}),
                         IndexedName);

TEST(IndexedPngWithAShortPalette, KeepsIndexesPastItsColours) {
  // Indexes 0 to 3 at 2 bits, but only two colours: the others show the padded black.
  const PngImage image{kWidth, kHeight, 2, 3, false, Indexes(2, kWidth, kHeight), Palette(2), {}};
  const lod::TPictureRecord record = lod::RecordOfPngFile(PngFile(image));
  // Indexes 2 and 3 must come through unchanged, neither refused nor clamped to the last colour
  // present.
  EXPECT_EQ(RecordPixels(record), Bytes(image.samples.begin(), image.samples.end()));
}

// Other pictures: each sample cut or stretched to 8 bits as an independent reader does.
struct ColourCase {
  const char* name;
  std::uint8_t colourType;
  std::uint8_t depth;
  // The defaults let a plain case name only its colour type and depth.
  bool interlaced = false;
  std::vector<Bytes> extraChunks = {};
};

// 16-bit samples keep their high byte, so 0x03D1 gives 0x03. Smaller depths are scaled so that the
// highest value becomes 255: 2 at 2 bits gives 2 * 255 / 3 = 170. At 8 bits the value is
// unchanged.
std::uint8_t EightBitSample(std::uint16_t sample, std::uint8_t depth) {
  if (depth == 16) return static_cast<std::uint8_t>(sample >> 8);
  return static_cast<std::uint8_t>(sample * 255 / ((1u << depth) - 1));
}

// Repeatable samples that cover the channels in file order, alpha included. At 16 bits the first
// three are 977, 41480 and 16447. The product may wrap, which is well defined for unsigned
// numbers.
std::vector<std::uint16_t> Samples(const ColourCase& c, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t count = width * height * PngSamplesPerPixel(c.colourType);
  const std::uint32_t limit = c.depth == 16 ? 65536 : (1u << c.depth);
  std::vector<std::uint16_t> samples;
  for (std::uint32_t i = 0; i < count; ++i) samples.push_back(static_cast<std::uint16_t>((i * 40503u + 977) % limit));
  return samples;
}

// Blue, green, red of every pixel: grey repeated, alpha left out.
Bytes ExpectedBlueGreenRed(const ColourCase& c, const std::vector<std::uint16_t>& samples) {
  const std::uint32_t channels = PngSamplesPerPixel(c.colourType);
  const bool grey = c.colourType == 0 || c.colourType == 4;
  Bytes pixels;
  // Each step passes over a whole pixel, so an alpha sample is skipped without being read. For the
  // 16-bit RGB samples 0x03D1, 0xA208, 0x403F the first pixel becomes 0x40, 0xA2, 0x03.
  for (std::size_t at = 0; at < samples.size(); at += channels) {
    const std::uint8_t red = EightBitSample(samples[at], c.depth);
    // Grey must not look at the next sample: it is alpha in type 4, and in type 0 it lies past the
    // end for the last pixel.
    const std::uint8_t green = grey ? red : EightBitSample(samples[at + 1], c.depth);
    const std::uint8_t blue = grey ? red : EightBitSample(samples[at + 2], c.depth);
    pixels.insert(pixels.end(), {blue, green, red});
  }
  return pixels;
}

class ColourPng : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourPng, BecomesATwentyFourBitRecordOfBlueGreenRed) {
  const ColourCase& c = GetParam();
  PngImage image{kWidth, kHeight, c.depth, c.colourType, c.interlaced, Samples(c, kWidth, kHeight), {}, c.extraChunks};

  const lod::TPictureRecord record = lod::RecordOfPngFile(PngFile(image));

  EXPECT_EQ(record.EntryType, lod::kEntryTypePicture24);
  // A row is 39 bytes here, not a multiple of 4, so rows aligned to 4 bytes would not match.
  EXPECT_EQ(RecordPixels(record), ExpectedBlueGreenRed(c, image.samples));
}

Bytes TransparentColour() { return Bytes{0, 1, 0, 2, 0, 3}; }

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ColourPng,
    testing::Values(ColourCase{"grey1", 0, 1}, ColourCase{"grey2", 0, 2}, ColourCase{"grey4Interlaced", 0, 4, true},
                    ColourCase{"grey8", 0, 8}, ColourCase{"grey16", 0, 16}, ColourCase{"greyAlpha8", 4, 8},
                    ColourCase{"greyAlpha16Interlaced", 4, 16, true}, ColourCase{"rgb8", 2, 8},
                    ColourCase{"rgb8Interlaced", 2, 8, true}, ColourCase{"rgb16", 2, 16}, ColourCase{"rgba8", 6, 8},
                    ColourCase{"rgba16", 6, 16},
                    // Transparency and gamma are not applied: the pixels are as stored.
                    ColourCase{"rgb8WithTransparency", 2, 8, false, {PngChunk("tRNS", TransparentColour())}},
                    ColourCase{"rgb8WithGamma", 2, 8, false, {PngChunk("gAMA", {0, 0, 0x4E, 0x20})}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// The record through a PNG file and back, for both kinds and sizes that stress the row length.
struct RecordCase {
  const char* name;
  Bytes record;
  // The entry type expected back from the PNG file. It also selects which chunks and colour type
  // the file must have, while PngFileOfRecord gets only the bytes.
  std::int32_t type;
};

class RecordThroughPng : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordThroughPng, ComesBackByteForByteFromPlainDeterministicFile) {
  const RecordCase& c = GetParam();
  const Bytes file = lod::PngFileOfRecord(c.record);

  const std::vector<std::pair<std::string, Bytes>> chunks = ChunksOf(file);
  // Stops the test here, since front() and at(1) below need these chunks to exist.
  ASSERT_GE(chunks.size(), 3u);
  const Bytes& ihdr = chunks.front().second;
  EXPECT_EQ(chunks.front().first, "IHDR");
  EXPECT_EQ(ihdr.at(8), 8) << "bit depth";
  EXPECT_EQ(ihdr.at(9), c.type == lod::kEntryTypePicture8 ? 3 : 2) << "colour type";
  EXPECT_EQ(ihdr.at(12), 0) << "interlace";
  // Neighbouring chunks of one type count once, so pixels split over several IDAT chunks still
  // pass. An IDAT that follows some other chunk would be listed a second time and fail.
  std::vector<std::string> kinds;
  for (const auto& [type, data] : chunks) {
    if (kinds.empty() || kinds.back() != type) kinds.push_back(type);
  }
  const std::vector<std::string> expected = c.type == lod::kEntryTypePicture8
                                                ? std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}
                                                : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
  EXPECT_EQ(kinds, expected) << "no ancillary chunk, nothing after IEND";
  if (c.type == lod::kEntryTypePicture8) {
    const lod::TPictureRecord source{c.record, c.type};
    EXPECT_EQ(chunks.at(1).second, RecordPalette(source)) << "the 256 colours in order";
  }

  const lod::TPictureRecord back = lod::RecordOfPngFile(file);
  EXPECT_EQ(back.EntryType, c.type);
  EXPECT_EQ(back.Data, c.record);
  EXPECT_EQ(lod::PngFileOfRecord(c.record), file) << "the same record, the same bytes";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RecordThroughPng,
                         testing::Values(RecordCase{"eightBit1x1", EightBitRecord(1, 1), 16},
                                         RecordCase{"eightBit13x7", EightBitRecord(13, 7), 16},
                                         RecordCase{"eightBit300x2", EightBitRecord(300, 2), 16},
                                         RecordCase{"twentyFourBit1x1", TwentyFourBitRecord(1, 1), 17},
                                         RecordCase{"twentyFourBit13x7", TwentyFourBitRecord(13, 7), 17},
                                         RecordCase{"twentyFourBit2x300", TwentyFourBitRecord(2, 300), 17}),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(RecordWithoutPixels, IsNoPngFile) {
  Bytes empty = RecordHeader(0, 0, 4);
  // The header and 256 colours with no pixel bytes, which is the full length for a width of 0.
  empty.resize(12 + 768, 0);
  try {
    lod::PngFileOfRecord(empty);
    FAIL() << "a PNG file of 0 x 4 pixels was written";
  } catch (const graphics::EPngError& e) {
    EXPECT_EQ(e.Message(), "a PNG file cannot hold a picture of 0 x 4 pixels");
  }
}

// A header that claims more than a record or the file can hold is refused before the record
// it would need is made.
struct ClaimCase {
  const char* name;
  std::uint32_t width;
  std::uint32_t height;
  std::uint8_t depth;
  std::uint8_t colourType;
  // Text that must occur somewhere in the message, so that a refusal for another reason does not
  // pass.
  const char* says;
};

class OversizedClaim : public testing::TestWithParam<ClaimCase> {};

TEST_P(OversizedClaim, IsRefusedWithoutAllocatingIt) {
  const ClaimCase& c = GetParam();
  std::vector<Bytes> chunks{PngHeaderChunk(c.width, c.height, c.depth, c.colourType)};
  // Indexed files need a palette ahead of the pixels; without it the file could be refused for
  // that instead of its size.
  if (c.colourType == 3) chunks.push_back(PngChunk("PLTE", Palette(2)));
  // A valid stream of 1000 zero bytes that packs to very little, so the file stays tiny beside its
  // claim.
  chunks.push_back(PngChunk("IDAT", ZlibCompressed(Bytes(1000, 0))));
  chunks.push_back(PngChunk("IEND", {}));
  const Bytes file = PngFromChunks(chunks);

  // Starts only once the file is built, so the builder's own allocations stay out of the
  // measurement.
  const largest_allocation::Watch allocations;
  try {
    lod::RecordOfPngFile(file);
    FAIL() << "a record was made";
  } catch (const graphics::EPngError& e) {
    EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
  }
  EXPECT_LT(allocations.Largest(), 64u * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, OversizedClaim,
    testing::Values(
        // 1.6 GB of indexes fit a record, but not a file of about a hundred bytes.
        ClaimCase{"indexedTheFileCannotBack", 40000, 40000, 8, 3, "bytes cannot hold a picture of 40000 x 40000"},
        ClaimCase{"rgba16TheFileCannotBack", 20000, 20000, 16, 6, "bytes cannot hold a picture of 20000 x 20000"},
        ClaimCase{"indexedPast2GiB", 50000, 50000, 1, 3, "50000 x 50000 pixels, is too large for a picture entry"},
        // 729 million pixels fit 31 bits; at 3 bytes each they do not.
        ClaimCase{"rgbPast2GiBAtThreeBytes", 27000, 27000, 8, 2, "is too large for a picture entry"}),
    [](const testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// The chunks after the pixels count too: a file cut after them, or damaged there, is no whole file.
TEST(PngAfterItsPixels, IsReadToItsEnd) {
  const PngImage image{kWidth, kHeight, 8, 3, false, Indexes(8, kWidth, kHeight), Palette(256), {}};
  std::vector<Bytes> chunks = PngChunks(image);
  // Makes sure that dropping the last chunk below removes IEND and no pixels.
  ASSERT_EQ(chunks.back(), PngChunk("IEND", {}));

  std::vector<Bytes> withoutEnd(chunks.begin(), chunks.end() - 1);
  EXPECT_THROW(lod::RecordOfPngFile(PngFromChunks(withoutEnd)), graphics::EPngError) << "no IEND";

  // The length is given because the text holds a zero byte, at which a plain literal would end
  // after "Comment".
  Bytes text = PngChunk("tEXt", ToBytes(std::string("Comment\0after the pixels", 24)));
  // The last four bytes of a chunk are its checksum. Flipping one bit there leaves length, type
  // and text intact, so the checksum alone is wrong.
  text[text.size() - 1] ^= 1;
  std::vector<Bytes> damagedText = withoutEnd;
  damagedText.push_back(text);
  // IEND is put back, so the damaged text is the only thing left to refuse.
  damagedText.push_back(chunks.back());
  EXPECT_THROW(lod::RecordOfPngFile(PngFromChunks(damagedText)), graphics::EPngError) << "a wrong checksum";
}

}  // namespace png_codec_test
