// Broken files dropped on the tool, and broken archives it is asked to store into: cut short
// at each structure, lengths pointing past the end, zero and negative sizes, huge dimensions,
// counts larger than the file. Every one gives a clear message and exit code 0, and leaves the
// archive exactly as it was, with no backup taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "bmp_file_builder.h"
#include "object_package_builder.h"
#include "tool_fixture.h"

namespace bad_input_test {

using namespace testing_support;
namespace fs = std::filesystem;

using Mutation = std::function<void(Bytes&)>;

// Runs the tool on damaged input built in memory: a sound file comes from a builder, a Mutation
// spoils it, and the tool's report is compared with an expected start. Three parameterised suites
// share BadInputTest. The picture and package suites first store the sound file, so there is an
// archive to compare with afterwards, while the archive suite puts the damaged archive itself in
// place. All three end in ExpectRefusedRun, and the archive must be read before that run for the
// comparison to mean anything. Mutations hold byte offsets into the builders' layouts, so a change
// to a builder can move them.
struct BadFile {
  const char* name;
  Mutation mutate;
  // Compared as a prefix, so the entry stops before details such as paths and byte counts where
  // these are not pinned.
  const char* message;  // what the report starts with
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct's bytes.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

// Never lengthens the file: the smaller of the two sizes is kept, so a length beyond the end
// leaves the bytes alone.
Mutation CutTo(std::size_t length) {
  return [length](Bytes& file) { file.resize(std::min(length, file.size())); };
}
// The count must not exceed the file's size, since the subtraction is unsigned and is not clamped
// as in CutTo.
Mutation CutBy(std::size_t count) {
  return [count](Bytes& file) { file.resize(file.size() - count); };
}
// Negative numbers are passed as their two's complement bits: 0xFFFFFFFD is stored as -3.
Mutation Put32(std::size_t at, std::uint32_t value) {
  return [at, value](Bytes& file) { PutLe(file, at, value); };
}
Mutation Put16(std::size_t at, std::uint16_t value) {
  return [at, value](Bytes& file) { PutLe(file, at, value, 2); };
}
// The position is checked by at(), which throws when the file is too short to hold it.
Mutation Put8(std::size_t at, std::uint8_t value) {
  return [at, value](Bytes& file) { file.at(at) = value; };
}
// The order counts when a cut is involved: a field must be written while its bytes are still
// there, and a position counted from the end moves with each cut. Nesting Both chains more than
// two steps.
Mutation Both(Mutation first, Mutation second) {
  return [first, second](Bytes& file) {
    first(file);
    second(file);
  };
}

// GoogleTest accepts only letters, digits and underscores here, and the names must be unique
// within a suite.
std::string CaseName(const testing::TestParamInfo<BadFile>& info) { return info.param.name; }

class BadInputTest : public ToolFixture {
 protected:
  // Stores a sound file under the entry name first, so that a store going ahead would have to
  // back it up; then drops the broken file of the same name.
  void ExpectRefused(const std::string& input, const Bytes& sound, const Bytes& broken, const std::string& message) {
    // The snapshot has to follow this store, because the store creates or changes the archive.
    Store(PutInput(input, sound));
    const Bytes before = ReadAll(Archive());
    // Overwrites the sound file under the same name, so the run below meets a replacement and not
    // a new entry.
    PutInput(input, broken);
    ExpectRefusedRun(input, message);
    EXPECT_EQ(ReadAll(Archive()), before) << "the archive changed";
  }

  // Usable without ExpectRefused when a test prepares the archive itself. It checks the report and
  // the absence of a backup; comparing the archive's bytes is left to the caller.
  void ExpectRefusedRun(const std::string& input, const std::string& message) {
    const ProcessResult result = Run({"/Silent", input});
    // The two streams are joined so that the check holds whichever one carries the message.
    // Anything printed ahead of the message makes the prefix check fail.
    const std::string report = result.standardOutput + result.standardError;
    EXPECT_EQ(report.rfind(message, 0), 0u) << report;
    EXPECT_NE(report.find(" at "), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(Archive() + " Backup")) << "a backup was taken";
  }
};

// A 5 x 3 picture of 8 bits per pixel with its colour table: rows of 8 bytes.
Bytes SoundBmp() {
  // Five one-byte pixels are padded to a multiple of four, giving 8 bytes a row, and 3 rows make
  // the 24 bytes named both in sizeImage and in the pixel data. The two must be changed together.
  return BmpFile({.width = 5, .height = 3, .bitCount = 8, .sizeImage = 24}, ColourTable(256), Bytes(24, 7));
}

// A 4 x 2 picture of 256 colours: header, rows of 4 bytes stored raw, the palette block.
Bytes SoundPcx() {
  // The PCX header takes 128 bytes, and those not set below stay zero, among them the left and top
  // edges at offsets 4 and 6.
  Bytes file(128, 0);
  file[0] = 10;
  file[1] = 5;
  file[2] = 0;
  file[3] = 8;
  // PCX stores the last column and row, not the size: 3 - 0 + 1 gives a width of 4, and 1 - 0 + 1
  // a height of 2.
  PutLe(file, 8, 3, 2);
  PutLe(file, 10, 1, 2);
  file[65] = 1;
  // Bytes per line must be even and at least the width; the cases below break each rule on its
  // own, with 5 and with 2.
  PutLe(file, 66, 4, 2);
  // The values run from 0 to 63, one byte for each of the 4 x 2 pixels.
  for (int i = 0; i < 8; ++i) file.push_back(static_cast<std::uint8_t>(i * 9));
  // The marker byte stands 769 bytes before the end, just ahead of the 768 palette bytes. Here it
  // lands at 128 + 8 = 136, which the missing-marker case overwrites.
  file.push_back(12);
  for (int i = 0; i < 768; ++i) file.push_back(static_cast<std::uint8_t>(i));
  return file;
}

// Ties a builder to the input name it is dropped under. The builder is kept as a function pointer,
// so each call yields fresh bytes and the constants below can be constexpr.
struct PictureFormat {
  const char* name;
  const char* input;
  Bytes (*sound)();
};

constexpr PictureFormat kBmp{"Bmp", "Pic.bmp", SoundBmp};
constexpr PictureFormat kPcx{"Pcx", "Pic.pcx", SoundPcx};

struct BadPicture {
  PictureFormat format;
  BadFile file;
};

// Prints format and case together, as the generated test name does.
void PrintTo(const BadPicture& c, std::ostream* out) { *out << c.format.name << c.file.name; }

// ToolFixture already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class BadPictureTest : public BadInputTest, public testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictureTest, IsRefusedWithAMessageAndNothingChanges) {
  const auto& [format, file] = GetParam();
  // The mutation works on its own copy; the sound file is built again for the first store.
  Bytes broken = format.sound();
  file.mutate(broken);
  ExpectRefused(format.input, format.sound(), broken, file.message);
}

// Each row aims at one check, and fields that depend on each other are changed together. The huge
// PCX has a last column of 65533, so a width of 65534, and bytes per line of 65534: even and wide
// enough, so it gets past the header checks and fails with a different message. A left edge of 10
// against a last column of 3 gives a width of 3 - 10 + 1 = -6.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPictureTest,
    testing::Values(
        BadPicture{kBmp, {"CutInTheFileHeader", CutTo(10), "Stream read error"}},
        BadPicture{kBmp, {"CutInTheInfoHeader", CutTo(30), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"CutInTheColourTable", CutTo(54 + 100), "Stream read error"}},
        // Cut short, a bottom-up file loads with its missing rows zero; a top-down one fails.
        BadPicture{kBmp, {"TopDownCutInThePixels", Both(Put32(22, 0xFFFFFFFD), CutBy(5)), "Stream read error"}},
        BadPicture{kBmp, {"NotStartingWithBM", Put8(0, 'X'), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"PixelsPastTheEnd", Put32(10, 100000), "Stream read error"}},
        BadPicture{kBmp, {"InfoHeaderLongerThanTheFile", Put32(14, 5000), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"WidthZero", Put32(18, 0), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"WidthNegative", Put32(18, 0xFFFFFFFB), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"HeightZero", Put32(22, 0), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"HugeDimensions", Both(Put32(18, 100000), Put32(22, 100000)), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"SevenBitsPerPixel", Put16(28, 7), "Bitmap image is not valid"}},
        BadPicture{kBmp, {"MoreColoursThan256", Put32(46, 1000), "Bitmap image is not valid"}},
        BadPicture{kPcx, {"Empty", CutTo(0), "PCX: Invalid PCX file"}},
        BadPicture{kPcx, {"CutInTheHeader", CutTo(50), "PCX: Invalid PCX file"}},
        BadPicture{kPcx,
                   {"CutInThePixels",
                    Both(CutBy(769), Both(CutBy(3),
                                          [](Bytes& f) {
                                            // By now 905 - 769 - 3 = 133 bytes are left, which is
                                            // the header and 5 of the 8 pixels. The marker goes
                                            // back so that the palette is still found and only the
                                            // pixels are short.
                                            f.push_back(12);
                                            // The 768 new bytes are zero, which puts the marker
                                            // 769 bytes before the end again.
                                            f.resize(f.size() + 768);
                                          })),
                    "PCX: Unknown format"}},
        BadPicture{kPcx, {"CutInThePaletteBlock", CutTo(128 + 10), "Stream read error"}},
        BadPicture{kPcx, {"NotAPcxFile", Put8(0, 11), "PCX: Invalid PCX file"}},
        BadPicture{kPcx, {"PaletteMarkerMissing", Put8(128 + 8, 13), "PCX: Unable to retrieve palette"}},
        BadPicture{kPcx, {"OddBytesPerLine", Put16(66, 5), "PCX: Invalid PCX file"}},
        BadPicture{kPcx, {"BytesPerLineTooSmall", Put16(66, 2), "PCX: Invalid PCX file"}},
        BadPicture{kPcx, {"BytesPerLineZero", Put16(66, 0), "PCX: Invalid PCX file"}},
        BadPicture{kPcx, {"NegativeWidth", Put16(4, 10), "PCX: Invalid PCX file"}},
        BadPicture{
            kPcx,
            {"HugeDimensions", Both(Put16(8, 65533), Both(Put16(10, 65535), Put16(66, 65534))), "PCX: Unknown format"}},
        BadPicture{kPcx, {"FourBitsInOnePlane", Put8(3, 4), "PCX: Unknown format"}},
        BadPicture{kPcx, {"TwoPlanes", Put8(65, 2), "PCX: Unknown format"}}),
    [](const testing::TestParamInfo<BadPicture>& info) {
      // The format name goes in front because HugeDimensions occurs for both formats and would
      // otherwise give two tests the same name.
      return std::string(info.param.format.name) + info.param.file.name;
    });

// An archive of one text entry in a table area of 10 records.
Bytes SoundArchive() {
  // The header takes 92 bytes and each record 32, so the table area ends at 412. One record is
  // filled in and the other nine stay zero.
  Bytes file(92 + 32 * 10, 0);
  file[0] = 'L';
  file[1] = 'O';
  file[2] = 'D';
  PutLe(file, 4, 200);
  PutLe(file, 8, 1);
  const std::string name = "keep.txt";
  std::copy(name.begin(), name.end(), file.begin() + 92);
  // Must be set before the data is appended: the size at this moment, 412, is where the data will
  // begin.
  PutLe(file, 92 + 16, static_cast<std::uint32_t>(file.size()));
  // The length of the data below: seven characters plus CR and LF.
  PutLe(file, 92 + 20, 9);
  PutLe(file, 92 + 24, 2);
  const std::string data = "keep me\r\n";
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

class BadArchiveTest : public BadInputTest, public testing::WithParamInterface<BadFile> {};

// The damaged archive is written straight to disk, and the input is a sound text file, so the
// archive is the only reason to refuse.
TEST_P(BadArchiveTest, IsNotStoredIntoAndStaysAsItWas) {
  Bytes broken = SoundArchive();
  GetParam().mutate(broken);
  WriteAll(Archive(), broken);
  PutInput("notes.txt", ToBytes("new notes\r\n"));
  ExpectRefusedRun("notes.txt", GetParam().message);
  EXPECT_EQ(ReadAll(Archive()), broken) << "the archive changed";
}

// CutTo(92 + 16) ends halfway through the first record, after its name. The count 0xFFFFFFFF reads
// as -1 when taken as signed, while 100000 records would need about 3.2 million bytes.
INSTANTIATE_TEST_SUITE_P(Archives, BadArchiveTest,
                         testing::Values(BadFile{"Empty", CutTo(0), "Stream read error"},
                                         BadFile{"CutInTheHeader", CutTo(50), "Stream read error"},
                                         BadFile{"CutInTheTable", CutTo(92 + 16), "Stream read error"},
                                         BadFile{"NotALodArchive", Put8(2, 'X'), "The file \""},
                                         BadFile{"CountNegative", Put32(8, 0xFFFFFFFF), "Stream read error"},
                                         BadFile{"CountLargerThanTheFile", Put32(8, 100000), "Stream read error"},
                                         BadFile{"ANameTwice",
                                                 Both(Put32(8, 2),
                                                      [](Bytes& f) {
                                                        // Differs from the first record's keep.txt only in
                                                        // case, so the refusal depends on names being
                                                        // compared without regard to case. The count is
                                                        // raised to 2 first, so that this second record is
                                                        // counted.
                                                        const std::string name = "KEEP.TXT";
                                                        std::copy(name.begin(), name.end(), f.begin() + 92 + 32);
                                                      }),
                                                 "The archive \""}),
                         CaseName);

// A package of the object "Rock": a sprite definition of 100 bytes, a mask of 10, one line.
Bytes SoundPackage() {
  // Only the first three bytes are text; resize fills the other 97 with 0x42 to reach the 100
  // bytes that the size cases play against.
  Bytes def = ToBytes("DEF");
  def.resize(100, 0x42);
  return ObjectPackage("Rock", def, Bytes(10, 0x0F), "Rock\t0\t1\r\n");
}

// The trailer's size fields of "Rock" stand 12 bytes apart, the last ending the file.
Mutation PutSizeField(int field, std::uint32_t value) {
  // Field 0 starts 28 bytes before the end, field 1 at 16 and field 2 at 4, so the last one fills
  // the final four bytes. Only 0 to 2 are valid, and the file must still have its whole trailer.
  return [field, value](Bytes& file) { PutLe(file, file.size() - 28 + 12 * static_cast<std::size_t>(field), value); };
}

class BadPackageTest : public BadInputTest, public testing::WithParamInterface<BadFile> {
 protected:
  // A store of an object package touches this list as well as the archive, so the test has to
  // watch both.
  std::string ObjectList() const { return folder_.File("Tarnvale/Objects/Baleworth.txt"); }
};

TEST_P(BadPackageTest, IsRefusedWithAMessageAndNothingChanges) {
  Bytes broken = SoundPackage();
  GetParam().mutate(broken);
  // The sound package goes in first, so that both the archive and the list exist before they are
  // read for comparison.
  Store(PutInput("Rock.obj", SoundPackage()));
  const Bytes archive = ReadAll(Archive());
  const Bytes list = ReadAll(ObjectList());
  PutInput("Rock.obj", broken);
  ExpectRefusedRun("Rock.obj", GetParam().message);
  EXPECT_EQ(ReadAll(Archive()), archive) << "the archive changed";
  EXPECT_EQ(ReadAll(ObjectList()), list) << "the object list file changed";
}

// The size cases come in two kinds. 0xFFFFFFFF and 0xFFFFFFF0 are -1 and -16 as signed numbers and
// fail the range check, whereas 0x7FFFFFFF is the largest positive value, passes it and is refused
// for exceeding what the member holds.
INSTANTIATE_TEST_SUITE_P(
    Packages, BadPackageTest,
    testing::Values(BadFile{"Empty", CutTo(0), "The object package holds no"},
                    BadFile{"CutInTheName", CutTo(3), "The object package holds no"},
                    BadFile{"CutInTheFirstMember", CutTo(20), "The object package of 20 bytes is too short"},
                    BadFile{"CutInTheTrailer", CutBy(2), "The object package"},
                    BadFile{"DamagedData", Put8(9, 0xFF), "Error"},
                    BadFile{"NoMaskHeader",
                            [](Bytes& f) {
                              const auto at =
                                  std::search(f.begin() + 1, f.end(), std::begin("Rock.msk"), std::end("Rock.msk") - 1);
                              (*at) = 'S';
                            },
                            "The object package has no mask member"},
                    BadFile{"DefSizeNegative", PutSizeField(0, 0xFFFFFFFF), "Range check error"},
                    BadFile{"MaskSizeNegative", PutSizeField(1, 0xFFFFFFF0), "Range check error"},
                    BadFile{"DefSizePastWhatItHolds", PutSizeField(0, 0x7FFFFFFF), "The object package's DEF member"},
                    BadFile{"MaskSizePastWhatItHolds", PutSizeField(1, 5000), "The object package's mask member"},
                    BadFile{"TextSizePastWhatItHolds", PutSizeField(2, 100000), "The object package's text member"}),
    CaseName);

}  // namespace bad_input_test
