// PNG files against programs that share no code with baleworth-lod: files that Pillow,
// ImageMagick and netpbm write are stored as the records that Pillow and netpbm read from them,
// and the files extract --png writes read in Pillow and netpbm as the records they came from.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../tool_fixture.h"
#include "archive_builder.h"
#include "independent_decoders.h"
#include "picture_bytes.h"

namespace png_independent_tools_test {

using namespace testing_support;

constexpr const char* kPython = kPillowPython;

// Pillow's palette indexes of an indexed file, one number a pixel after the width and height.
const Decoder kPillowIndexes{"Pillow indexes",
                             [](const std::string& path) {
                               return std::string(kPython) +
                                      " -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                      "assert i.mode == 'P'; print(i.width, i.height, *i.getdata())\" '" +
                                      path + "'";
                             },
                             std::string(kPython) + " -c 'import PIL'"};

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 0;
  int colourType = 0;
  int interlace = 0;
  bool operator==(const PngHeader&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PngHeader& h) {
  return out << h.width << "x" << h.height << " depth " << h.depth << " colour type " << h.colourType << " interlace "
             << h.interlace;
}

std::uint32_t BigEndian32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes.at(at)} << 24 | std::uint32_t{bytes.at(at + 1)} << 16 |
         std::uint32_t{bytes.at(at + 2)} << 8 | bytes.at(at + 3);
}

// The data of the file's first chunk of that type; empty when it has none.
Bytes ChunkData(const Bytes& file, const std::string& type) {
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::uint32_t length = BigEndian32(file, at);
    if (std::string(file.begin() + at + 4, file.begin() + at + 8) == type) {
      return Bytes(file.begin() + at + 8, file.begin() + at + 8 + length);
    }
    at += 12 + std::size_t{length};
  }
  return {};
}

PngHeader HeaderOf(const Bytes& file) {
  const Bytes ihdr = ChunkData(file, "IHDR");
  if (ihdr.size() != 13) return {};
  return {BigEndian32(ihdr, 0), BigEndian32(ihdr, 4), ihdr[8], ihdr[9], ihdr[12]};
}

// Where two byte strings first differ, for a message shorter than both.
std::string FirstDifference(const Bytes& got, const Bytes& expected) {
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  if (at == got.size() && at == expected.size()) return "none";
  std::ostringstream text;
  text << "at byte " << at << " of " << got.size() << " (expected " << expected.size() << " bytes)";
  return text.str();
}

void RequireTools() {
  for (const char* tool : {"/usr/bin/convert", "/usr/bin/pnmtopng", "/usr/bin/pngtopnm"}) {
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is not installed (scripts/deps.sh lists its package)";
  }
  ASSERT_TRUE(Available(kPillowIndexes)) << "Pillow is not installed (scripts/deps.sh lists python3-pil)";
}

struct EncodedCase {
  std::string name;
  std::int32_t type = 0;
  std::string what;
};

std::vector<EncodedCase> ReadCases(const std::string& path) {
  std::vector<EncodedCase> cases;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    EncodedCase c;
    fields >> c.name >> c.type;
    std::getline(fields, c.what);
    cases.push_back(c);
  }
  return cases;
}

class PngIndependentToolsTest : public ToolFixture {
 protected:
  ProcessResult Lod(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  }
  ProcessResult Python(const std::vector<std::string>& arguments) const {
    return RunProcess(kPython, arguments, WorkFolder());
  }

  void ExpectEntry(const ParsedArchive& archive, const std::string& name, std::int32_t type, const Bytes& record) {
    const ParsedEntry* entry = FindParsed(archive, name);
    ASSERT_NE(entry, nullptr) << name << " was not stored";
    EXPECT_EQ(entry->type, type) << name;
    const Bytes stored = EntryData(archive, *entry);
    EXPECT_TRUE(stored == record) << name << " differs from the expected record " << FirstDifference(stored, record);
  }
};

// One add of every file: each colour type and bit depth, interlaced and not, written by three
// encoders, whose expected records two decoders agree on (the script checks that).
TEST_F(PngIndependentToolsTest, FilesOfOtherEncodersAreStoredAsTheirDecodersReadThem) {
  RequireTools();
  const ProcessResult made = Python({BALEWORTH_POSIX_TEST_SCRIPTS "/png_independent_encoders.py", "made"});
  ASSERT_EQ(made.exitCode, 0) << made.standardError;
  const std::vector<EncodedCase> cases = ReadCases(WorkFile("made/cases.txt"));
  ASSERT_FALSE(cases.empty());

  const ProcessResult added = Lod({"add", Archive(), "made/png"});
  ASSERT_EQ(added.exitCode, 0) << added.standardError;
  EXPECT_EQ(added.standardError, "");
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  EXPECT_EQ(archive.entries.size(), cases.size());
  for (const EncodedCase& c : cases) {
    SCOPED_TRACE(c.name + ":" + c.what);
    ExpectEntry(archive, c.name + ".pcx", c.type, ReadAll(WorkFile("made/expected/" + c.name + ".rec")));
  }
}

// Extracted files and the records they come from: an 8-bit record whose palette holds each
// colour twice, at i and at i + 128, and whose pixels use every index, so that a writer that
// merged or reordered colours would show the same colours with other indexes.
class ExtractedPngTest : public PngIndependentToolsTest {
 protected:
  static constexpr std::int32_t kWidth = 17;
  static constexpr std::int32_t kHeight = 16;

  static Bytes EightBit() {
    Bytes record = EightBitRecord(kWidth, kHeight);
    const std::size_t palette = 12 + std::size_t{kWidth * kHeight};
    for (std::size_t i = 0; i < std::size_t{kWidth * kHeight}; ++i)
      record[12 + i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    for (std::size_t i = 128 * 3; i < 768; ++i) record[palette + i] = record[palette + i - 128 * 3];
    return record;
  }
  static Bytes Palette(const Bytes& record) { return Bytes(record.end() - 768, record.end()); }
  static Bytes Pixels(const Bytes& record) { return Bytes(record.begin() + 12, record.end() - 768); }

  const Bytes eightBit_ = EightBit();
  // Odd width: 21 bytes a row, which a writer must not pad.
  const Bytes trueColour_ = TwentyFourBitRecord(7, 5);

  void SetUp() override {
    RequireTools();
    const std::int32_t first = static_cast<std::int32_t>(kEmptyArchiveBytes);
    const auto second = first + static_cast<std::int32_t>(eightBit_.size());
    Bytes file = BuildArchive({{"eight.pcx", first, static_cast<std::int32_t>(eightBit_.size()), 16, 0},
                               {"true.pcx", second, static_cast<std::int32_t>(trueColour_.size()), 17, 0}},
                              static_cast<std::size_t>(second) + trueColour_.size());
    PutBytes(file, static_cast<std::size_t>(first), eightBit_);
    PutBytes(file, static_cast<std::size_t>(second), trueColour_);
    WriteAll(Archive(), file);
    const ProcessResult extracted = Lod({"extract", "--png", "--into", "out", Archive()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.standardError;
  }

  void ExpectColours(const std::string& path, const Bytes& record) {
    for (const Decoder* decoder : {&kPillow, &kNetpbmPng}) {
      SCOPED_TRACE(std::string(decoder->name) + " on " + path);
      const Decoded decoded = Decode(*decoder, path);
      const std::int32_t width = ReadInt32(record, 4);
      const std::int32_t height = ReadInt32(record, 8);
      ASSERT_EQ(decoded.width, width);
      ASSERT_EQ(decoded.height, height);
      ASSERT_EQ(decoded.rgb.size(), static_cast<std::size_t>(width * height * 3));
      int wrong = 0;
      for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
          const int* got = &decoded.rgb[static_cast<std::size_t>((y * width + x) * 3)];
          if (Rgb{got[0], got[1], got[2]} != RecordPixel(record, x, y)) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "pixels of another colour than the record's";
    }
  }
};

TEST_F(ExtractedPngTest, OtherReadersSeeTheRecordsPixelsAndPalette) {
  const Bytes eight = ReadAll(WorkFile("out/eight.png"));
  EXPECT_EQ(HeaderOf(eight), (PngHeader{kWidth, kHeight, 8, 3, 0}));
  EXPECT_TRUE(ChunkData(eight, "PLTE") == Palette(eightBit_)) << "the palette is not the record's 256 colours in order";
  const Decoded indexes = Decode(kPillowIndexes, WorkFile("out/eight.png"));
  EXPECT_TRUE(Bytes(indexes.rgb.begin(), indexes.rgb.end()) == Pixels(eightBit_)) << "the indexes are not the record's";
  ExpectColours(WorkFile("out/eight.png"), eightBit_);

  EXPECT_EQ(HeaderOf(ReadAll(WorkFile("out/true.png"))), (PngHeader{7, 5, 8, 2, 0}));
  ExpectColours(WorkFile("out/true.png"), trueColour_);
}

// Extracted, edited in Pillow with the palette kept, and added back in one add with the two
// extracted files as they are: those two give their records byte for byte, the edited one the
// record with the edit.
TEST_F(ExtractedPngTest, APictureEditedInPillowComesBackWithTheEditAndThePalette) {
  const ProcessResult edited = Python({"-c",
                                       "import sys; from PIL import Image\n"
                                       "i = Image.open(sys.argv[1]); assert i.mode == 'P'\n"
                                       "for x in range(5): i.putpixel((x, 2), 250 - x)\n"
                                       "i.save(sys.argv[2])",
                                       "out/eight.png", "out/edited.png"});
  ASSERT_EQ(edited.exitCode, 0) << edited.standardError;
  Bytes expected = eightBit_;
  for (int x = 0; x < 5; ++x) expected[12 + 2 * kWidth + x] = static_cast<std::uint8_t>(250 - x);

  const ProcessResult added = Lod({"add", Archive(), "out"});
  ASSERT_EQ(added.exitCode, 0) << added.standardError;
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  ExpectEntry(archive, "eight.pcx", 16, eightBit_);
  ExpectEntry(archive, "true.pcx", 17, trueColour_);
  ExpectEntry(archive, "edited.pcx", 16, expected);
}

}  // namespace png_independent_tools_test
