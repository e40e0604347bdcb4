// baleworth-lod and PNG files: pictures extracted as PNG come back byte for byte when added,
// an edited picture keeps its edit and its palette, a PNG that does not decode stores nothing,
// and --raw stores any file as its bytes.

#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_file_builder.h"
#include "picture_bytes.h"
#include "png_file_builder.h"
#include "tool_fixture.h"

namespace png_route_test {

using namespace testing_support;
namespace fs = std::filesystem;

// The "png" folder stands beside the folder the macro names. The macro's path must not end in a
// separator, because parent_path would then drop only that separator and "png" would be sought
// inside the BMP folder.
const fs::path kFixtures = fs::path(BALEWORTH_BMP_FIXTURES).parent_path() / "png";

// Two programs meet here: Store runs the drop tool, Companion runs baleworth-lod, and both work on
// files in the same work folder. Results are judged by parsing the archive again from disk, not by
// what the programs report alone.
class PngRouteTest : public ToolFixture {
 protected:
  // The process runs in the work folder, so a relative argument such as "again.lod" is the file
  // that WorkFile("again.lod") opens.
  ProcessResult Companion(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  }
  // The entry's record as stored, with its type.
  std::pair<Bytes, std::int32_t> Entry(const std::string& archive, const std::string& name) const {
    const ParsedArchive parsed = ParseArchiveFile(archive);
    const ParsedEntry* entry = FindParsed(parsed, name);
    // A missing entry gives no bytes and type -1, so a comparison with a real type fails instead
    // of following a null pointer. Two missing entries would compare equal, so tests that compare
    // entries with each other also check one against known values.
    if (entry == nullptr) return {{}, -1};
    return {EntryData(parsed, *entry), entry->type};
  }
  // Both widths leave padding at the end of each row: 13 bytes are padded to 16, and 5 pixels of 3
  // bytes make 15, also padded to 16. A mix-up of row length and width would therefore shift the
  // pixels and show in the records.
  void StorePictures() {
    Store(PutInput("eight.bmp", BmpFile({.width = 13, .height = 7, .bitCount = 8, .sizeImage = 16 * 7},
                                        ColourTable(256), RandomBytes(16 * 7, 4))));
    Store(PutInput("true.bmp", BmpFile({.width = 5, .height = 3, .bitCount = 24, .sizeImage = 16 * 3}, {},
                                       RandomBytes(16 * 3, 5))));
  }
};

TEST_F(PngRouteTest, PicturesExtractedAsPngComeBackByteForByte) {
  StorePictures();
  const ProcessResult extracted = Companion({"extract", "--png", "--into", "out", Archive()});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.standardError;
  EXPECT_EQ(extracted.standardOutput, "2 entries extracted, 0 failed\n");

  const ProcessResult added = Companion({"add", "again.lod", "out/eight.png", "out/true.png"});
  ASSERT_EQ(added.exitCode, 0) << added.standardError;
  EXPECT_EQ(added.standardOutput, "2 files stored: 2 new, 0 replaced (0 backed up), 0 failed\n");
  // Comparing the records alone would miss a picture stored as the wrong kind, so the type is
  // checked too: 16 for 8 bits, 17 for 24 bits.
  for (const auto& [name, type] : {std::pair{"eight.pcx", 16}, std::pair{"true.pcx", 17}}) {
    const auto [record, storedType] = Entry(WorkFile("again.lod"), name);
    EXPECT_EQ(storedType, type) << name;
    EXPECT_EQ(record, Entry(Archive(), name).first) << name;
  }
}

// What the fixtures' script painted into the test pictures: index 200, or pure red.
Bytes EditedRecord(Bytes record, std::int32_t bytesPerPixel) {
  // The painted block is columns 2 to 5 of rows 1 to 3. The row length of 13 is fixed, so the
  // record must be of a picture 13 pixels wide with at least 4 rows.
  for (std::int32_t x = 2; x < 6; ++x) {
    for (std::int32_t y = 1; y < 4; ++y) {
      // The pixels follow a 12-byte record header without row padding. Pixel (2, 1) is number 15,
      // so it lies at 27 with one byte per pixel and at 57 with three.
      const std::size_t at = 12 + static_cast<std::size_t>((y * 13 + x) * bytesPerPixel);
      if (bytesPerPixel == 1) {
        record[at] = 200;
      } else {
        // Pixels are kept as blue, green, red, so pure red has its 255 in the third byte.
        record[at] = 0, record[at + 1] = 0, record[at + 2] = 255;
      }
    }
  }
  return record;
}

TEST_F(PngRouteTest, AnEditedPictureKeepsItsEditAndPaletteAndRoundTripsAgain) {
  fs::copy_file(kFixtures / "edited8.png", WorkFile("edited8.png"));
  fs::copy_file(kFixtures / "edited24.png", WorkFile("edited24.png"));
  ASSERT_EQ(Companion({"add", "mod.lod", "edited8.png", "edited24.png"}).exitCode, 0);
  const std::pair<Bytes, std::int32_t> eight = Entry(WorkFile("mod.lod"), "edited8.pcx");
  const std::pair<Bytes, std::int32_t> rgb = Entry(WorkFile("mod.lod"), "edited24.pcx");
  // The pair compares type and whole record, so a changed palette fails as surely as a changed
  // pixel.
  EXPECT_EQ(eight, std::pair(EditedRecord(EightBitRecord(13, 7), 1), 16));
  EXPECT_EQ(rgb, std::pair(EditedRecord(TwentyFourBitRecord(13, 7), 3), 17));

  ASSERT_EQ(Companion({"extract", "--png", "--into", "out", "mod.lod"}).exitCode, 0);
  ASSERT_EQ(Companion({"add", "again.lod", "out/edited8.png", "out/edited24.png"}).exitCode, 0);
  EXPECT_EQ(Entry(WorkFile("again.lod"), "edited8.pcx"), eight);
  EXPECT_EQ(Entry(WorkFile("again.lod"), "edited24.pcx"), rgb);
}

// Broken files, each added over an entry of its name: nothing is stored and nothing backed up.
// The names leave room for ".pcx" in an entry name of 15 characters.
struct BrokenCase {
  // The longest name, "cutAfterSig", has 11 characters and just fits with ".pcx".
  const char* name;
  Bytes file;
  // Only a part of the expected message; the test searches for it after checking the fixed
  // beginning.
  const char* reason;
};

PngImage GoodImage() {
  PngImage image{9, 5, 8, 3, false, {}, {}, {}};
  // 9 x 5 pixels need 45 samples, and i % 4 keeps each index inside the palette of 4 colours. The
  // offsets used to damage the file rely on that palette's 12 bytes.
  for (std::uint16_t i = 0; i < 45; ++i) image.samples.push_back(i % 4);
  image.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return image;
}

Bytes GoodFile() { return PngFile(GoodImage()); }

Bytes Cut(std::size_t length) {
  Bytes file = GoodFile();
  file.resize(length);
  return file;
}

// The good file with its IDAT's zlib stream replaced.
Bytes WithPixelStream(const Bytes& stream) {
  std::vector<Bytes> chunks = PngChunks(GoodImage());
  for (Bytes& chunk : chunks) {
    // A chunk begins with 4 bytes of length, then 4 of type. It is built anew around the stream
    // rather than patched, so that its length and checksum match and the damage is found in the
    // zlib data.
    if (std::string(chunk.begin() + 4, chunk.begin() + 8) == "IDAT") chunk = PngChunk("IDAT", stream);
  }
  return PngFromChunks(chunks);
}

Bytes WithChecksumWrong() {
  Bytes file = GoodFile();
  // The sum skips the signature, the IHDR chunk, the PLTE length and type, and its 12 data bytes,
  // reaching 54, the second checksum byte. The XOR flips one bit, so the value is sure to differ.
  file[8 + 25 + 8 + 12 + 1] ^= 0x40;  // the PLTE chunk's checksum
  return file;
}

Bytes WithoutChunk(const std::string& type) {
  std::vector<Bytes> chunks = PngChunks(GoodImage());
  std::erase_if(chunks, [&](const Bytes& chunk) { return std::string(chunk.begin() + 4, chunk.begin() + 8) == type; });
  return PngFromChunks(chunks);
}

// A header of that size before the good file's few pixel bytes.
Bytes Claiming(std::uint32_t width, std::uint32_t height) {
  std::vector<Bytes> chunks = PngChunks(GoodImage());
  // IHDR must come first in a PNG, so the front chunk is the one to replace.
  chunks.front() = PngHeaderChunk(width, height, 8, 3);
  return PngFromChunks(chunks);
}

std::vector<BrokenCase> BrokenCases() {
  const std::size_t pixelsAt = 8 + 25 + 24;  // signature, IHDR, PLTE of 4 colours
  Bytes badHeader = ZlibCompressed(PngFilteredRows(GoodImage()));
  badHeader[0] = 0x79;  // a compression method zlib does not know
  // The cuts fall at chosen places: 20 is inside IHDR, 43 is two bytes into the palette data, and
  // 69 is four bytes into the IDAT data. In "badBlock" the zlib header is valid, but the low three
  // bits of 0x07 mark a final block of the reserved type 3. At a byte per pixel, 50000 x 50000
  // claims 2.5 billion bytes and is refused for its size; 20000 x 20000 claims 400 million and is
  // refused because the file's data cannot fill it.
  return {
      {"checksum", WithChecksumWrong(), "a chunk's checksum is wrong"},
      {"cutSig", Cut(5), "cut short"},
      {"cutAfterSig", Cut(8), "cut short"},
      {"cutHeader", Cut(20), "cut short"},
      {"cutPalette", Cut(8 + 25 + 10), "cut short"},
      {"cutPixels", Cut(pixelsAt + 12), "cut short"},
      {"noEnd", WithoutChunk("IEND"), "cut short"},
      {"zlibHeader", WithPixelStream(badHeader), "compressed pixel data is damaged"},
      {"badBlock", WithPixelStream({0x78, 0x9C, 0x07, 0, 0, 0, 0}), "compressed pixel data is damaged"},
      {"signature", ToBytes("GIF89a, not a PNG file at all"), "it is not a PNG file"},
      {"empty", {}, "the file is empty"},
      {"tooLarge", Claiming(50000, 50000), "50000 x 50000 pixels, is too large for a picture entry"},
      {"noPalette", WithoutChunk("PLTE"), "an indexed picture without a palette"},
      {"unbacked", Claiming(20000, 20000), "cannot hold a picture of 20000 x 20000 pixels"},
      {"zeroWidth", Claiming(0, 5), "a width or height no PNG file may have"},
  };
}

TEST_F(PngRouteTest, APngThatDoesNotDecodeStoresNothingAndBacksUpNothing) {
  std::vector<std::string> names;
  for (const BrokenCase& c : BrokenCases()) {
    names.push_back(std::string(c.name) + ".png");
    // Every name first gets a good picture, so each broken file later has an entry it could
    // replace and back up.
    WriteAll(WorkFile(names.back()), GoodFile());
  }
  std::vector<std::string> arguments{"add", "--no-backup", Archive()};
  arguments.insert(arguments.end(), names.begin(), names.end());
  ASSERT_EQ(Companion(arguments).exitCode, 0);
  const Bytes before = ReadAll(Archive());

  for (const BrokenCase& c : BrokenCases()) {
    const std::string file = std::string(c.name) + ".png";
    WriteAll(WorkFile(file), c.file);
    // Run without --no-backup, so a backup made before decoding would leave its folder behind.
    const ProcessResult result = Companion({"add", Archive(), file});
    EXPECT_EQ(result.exitCode, 1) << c.name;
    const std::string prefix = "baleworth-lod add: " + file + ": the PNG picture cannot be read: ";
    EXPECT_EQ(result.standardError.rfind(prefix, 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find(c.reason), std::string::npos) << result.standardError;
    // The ending is 21 characters long. Finding its first occurrence exactly there shows that the
    // message ends with it and says it once.
    EXPECT_EQ(result.standardError.find("; nothing was stored\n"), result.standardError.size() - 21)
        << "one line: " << result.standardError;
    EXPECT_EQ(ReadAll(Archive()), before) << c.name;
    EXPECT_FALSE(fs::exists(Archive() + " Backup")) << c.name;
  }
}

// What the user must mend first: the PNG is not even read when the archive cannot take it.
TEST_F(PngRouteTest, AnArchiveThatIsNoArchiveIsReportedBeforeThePicture) {
  // Both files are bad, and the exact message names only the archive's fault, which shows the
  // order of the checks.
  WriteAll(WorkFile("text.lod"), ToBytes("a text, not an archive"));
  PutInput("broken.png", ToBytes("GIF89a, not a PNG file at all"));
  const ProcessResult result = Companion({"add", "text.lod", "broken.png"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError, "baleworth-lod add: broken.png: The file \"text.lod\" is not a LOD archive\n");
}

TEST_F(PngRouteTest, RawStoresEveryFileAsItsBytesAsTheDropToolStoresAPng) {
  const Bytes png = GoodFile();
  const Bytes bmp = BmpFile({.width = 2, .height = 2, .bitCount = 24, .sizeImage = 16}, {}, RandomBytes(16, 3));
  PutInput("dropped.png", png);
  PutInput("raw.png", png);
  PutInput("raw.bmp", bmp);
  Store("dropped.png");

  const ProcessResult result = Companion({"add", Archive(), "raw.png", "raw.bmp", "--raw"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(Entry(Archive(), "raw.png"), Entry(Archive(), "dropped.png"));
  // This pins the bytes and type 1; the line before would also hold if both entries were missing.
  EXPECT_EQ(Entry(Archive(), "raw.png"), std::pair(png, 1));
  EXPECT_EQ(Entry(Archive(), "raw.bmp"), std::pair(bmp, 1));
  // The three are "dropped.png", "raw.png" and "raw.bmp"; an added ".pcx" entry would make a
  // fourth.
  EXPECT_EQ(ReadArchive().entries.size(), 3u) << "no picture entry made";
}

TEST_F(PngRouteTest, APictureOfNoPixelsIsNotExtractedAsPng) {
  // A record 0 wide and 4 high: the header, no pixels, then 768 zero bytes of palette. It is added
  // with --raw so that it goes in exactly as built here.
  Bytes empty = RecordHeader(0, 0, 4);
  empty.resize(12 + 768, 0);
  ASSERT_EQ(Companion({"add", "--raw", Archive(), PutInput("empty.pcx", empty)}).exitCode, 0);

  const ProcessResult result = Companion({"extract", "--png", Archive(), "empty.pcx"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "baleworth-lod extract: empty.pcx: a PNG file cannot hold a picture of 0 x 4 pixels; it was not "
            "extracted (without --png it becomes a BMP file)\n");
  EXPECT_FALSE(fs::exists(WorkFile("empty.png")));
}

}  // namespace png_route_test
