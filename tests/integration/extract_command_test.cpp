// baleworth-lod extract: entries back out of an archive as files.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder.h"
#include "bmp_reading.h"
#include "lod/archive/lod.h"
#include "picture_bytes.h"
#include "tool_fixture.h"

namespace extract_command_test {

using namespace testing_support;
namespace fs = std::filesystem;

class ExtractCommandTest : public ToolFixture {
 protected:
  // The work folder is the current folder of the run, so entries land there when --into is not
  // given.
  ProcessResult Extract(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all{"extract", Archive()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProcess(BuiltExecutable("baleworth-lod"), all, WorkFolder());
  }
  // Sorted by byte value, so capitals come before small letters. A missing folder makes
  // directory_iterator throw, which is why tests that expect no output create "out" first.
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // One long run that compresses well, noise that hardly compresses, an empty file and a very
  // short one. RandomBytes gives the same bytes for the same arguments, so tests can call it again
  // for comparison.
  const std::vector<std::pair<std::string, Bytes>> kFiles{
      {"Notes.TXT", Bytes(20000, 'n')}, {"noise.bin", RandomBytes(7000)}, {"empty", {}}, {"tiny.def", ToBytes("abc")}};
  void StoreAll() {
    for (const auto& [name, bytes] : kFiles) {
      Store(PutInput(name, bytes));
      // Without this, extracting into the work folder would meet the original file, and a
      // comparison could read that instead of the extracted one.
      fs::remove(WorkFile(name));
    }
  }
};

TEST_F(ExtractCommandTest, EveryEntryComesBackByteForByte) {
  StoreAll();
  const ProcessResult result = Extract({"--into", "out"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput, "4 entries extracted, 0 failed\n");
  for (const auto& [name, bytes] : kFiles) EXPECT_EQ(ReadAll(WorkFile("out/" + name)), bytes) << name;
  // Equal contents alone would not reveal an additional file in the folder.
  EXPECT_EQ(FilesIn(WorkFile("out")).size(), kFiles.size());
}

TEST_F(ExtractCommandTest, NamedEntriesGoToTheCurrentFolderInAnyLetterCase) {
  StoreAll();
  // Asked for as NOISE.BIN, the entry still comes out as noise.bin, the name it was stored under.
  const ProcessResult result = Extract({"NOISE.BIN", "tiny.def"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadAll(WorkFile("noise.bin")), RandomBytes(7000));
  EXPECT_EQ(ReadAll(WorkFile("tiny.def")), ToBytes("abc"));
  EXPECT_EQ(FilesIn(WorkFolder()), (std::vector<std::string>{"noise.bin", "tiny.def"}));
}

TEST_F(ExtractCommandTest, ExistingFilesAndUnknownNamesAreReportedAndTheRestGoesOn) {
  StoreAll();
  fs::create_directory(WorkFile("out"));
  WriteAll(WorkFile("out/noise.bin"), ToBytes("mine"));
  // tiny.def stands last so that its extraction shows that neither failure before it ends the run.
  const ProcessResult result = Extract({"--into", "out", "noise.bin", "nothing.txt", "tiny.def"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("baleworth-lod extract: noise.bin: "), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("baleworth-lod extract: nothing.txt: "), std::string::npos)
      << result.standardError;
  EXPECT_EQ(ReadAll(WorkFile("out/noise.bin")), ToBytes("mine"));
  EXPECT_EQ(ReadAll(WorkFile("out/tiny.def")), ToBytes("abc"));
  EXPECT_EQ(result.standardOutput, "1 entry extracted, 2 failed\n");
}

// The report names the folder that could not be made, in the tool's words before the system's.
TEST_F(ExtractCommandTest, AFolderThatCannotBeMadeIsNamed) {
  StoreAll();
  WriteAll(WorkFile("out"), ToBytes("a file in the folder's place"));
  const ProcessResult result = Extract({"--into", "out", "tiny.def"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("baleworth-lod extract: tiny.def: \"out" +
                                      std::string(1, std::filesystem::path::preferred_separator) +
                                      "\": a file of that name is in the way"),
            std::string::npos)
      << result.standardError;
  // The file in the way is neither replaced nor changed.
  EXPECT_EQ(ReadAll(WorkFile("out")), ToBytes("a file in the folder's place"));
  EXPECT_EQ(result.standardOutput, "0 entries extracted, 1 failed\n");
}

TEST_F(ExtractCommandTest, PictureEntriesComeOutAsBmpFilesNamedLikeTheirBackups) {
  // The tool's run creates the archive that is opened below.
  Store(PutInput("plain.txt", ToBytes("plain")));
  lod::TLOD archive;
  archive.FileName = Archive();
  archive.Open();
  const Bytes record = EightBitRecord(5, 3);
  // Stores the record directly under its type, so the test controls the exact bytes that extract
  // has to turn into a BMP.
  archive.StoreTyped(record, "View.pcx", 16);

  const ProcessResult result = Extract({"--into", "out"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(FilesIn(WorkFile("out")), (std::vector<std::string>{"View.bmp", "plain.txt"}));
  const BmpPicture bmp = ReadBmp(ReadAll(WorkFile("out/View.bmp")));
  // Must stop the test on a mismatch, because the loops index up to 2 * 5 + 4 = 14.
  ASSERT_EQ(bmp.pixels.size(), 15u);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bmp.pixels[y * 5 + x], RecordPixel(record, x, y));
  }
}

// An archive from elsewhere may name entries so that they would land outside the folder.
TEST_F(ExtractCommandTest, NamesThatAreNoPlainFileNamesAreRefused) {
  // A parent folder with either slash, a drive prefix, the parent folder itself, a control
  // character, and ".." hidden by a trailing space.
  const std::vector<std::string> unsafe{"../up.txt", "..\\up2.txt", "c:up3.txt", "..", "a\tb", ".. "};
  std::vector<RawRecord> records;
  // All records share the single byte at offset 400, the last of the 401-byte file, so nothing but
  // the name can make an entry fail.
  for (const std::string& name : unsafe) records.push_back({name, 400, 1, 2, 0});
  // Comes after all the refused names to show that they do not stop the run.
  records.push_back({"safe.txt", 400, 1, 2, 0});
  Bytes file = BuildArchive(records, 401);
  file[400] = 'x';
  WriteAll(Archive(), file);

  fs::create_directory(WorkFile("out"));
  const ProcessResult result = Extract({"--into", "out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(FilesIn(WorkFile("out")), std::vector<std::string>{"safe.txt"});
  // "../up.txt" taken from "out" would land in the work folder, so that folder must hold nothing
  // new.
  EXPECT_EQ(FilesIn(WorkFolder()), std::vector<std::string>{"out"});
  // The tab is shown as the four characters \x09, so a control character never reaches the message
  // itself.
  EXPECT_NE(result.standardError.find("a\\x09b"), std::string::npos) << result.standardError;
  EXPECT_EQ(result.standardOutput, "1 entry extracted, 6 failed\n");
  // check reports every name that extract refuses, and only those.
  const ProcessResult check = RunProcess(BuiltExecutable("baleworth-lod"), {"check", Archive()}, WorkFolder());
  EXPECT_EQ(check.exitCode, 1);
  std::size_t reported = 0;
  // Counts the occurrences: each search starts one past the last hit and the loop ends when find
  // returns npos.
  for (std::size_t at = 0; (at = check.standardOutput.find("is not a plain file name", at)) != std::string::npos;
       ++at) {
    ++reported;
  }
  EXPECT_EQ(reported, unsafe.size()) << check.standardOutput;
}

// Misuse of the command line gives exit code 2, apart from the 1 of entries that fail. The first
// case lacks the archive, the second the folder after --into.
TEST_F(ExtractCommandTest, WrongArgumentsAreRefused) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"extract"}, {"extract", Archive(), "--into"}}) {
    const ProcessResult result = RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.standardError.find("; see \"baleworth-lod extract --help\"\n"), std::string::npos);
  }
}

// Picture records that another program wrote badly cannot become BMP files: each is reported
// as check reports it and leaves no file, unless asked for as it is, under its own name. The
// archive stays as it was.
struct BrokenRecord {
  const char* name;
  Bytes record;
  std::int32_t type;
};

// gtest finds this by its name and prints the case's name instead of a dump of the struct's bytes.
void PrintTo(const BrokenRecord& c, std::ostream* out) { *out << c.name; }

// Writes a 32-bit little-endian value at `at`, which must leave room for four bytes. The cast to
// unsigned gives negative values a defined shift: -5 is stored as FB FF FF FF.
Bytes WithField(Bytes record, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  return record;
}

// Only shortens as long as `length` is within the record; beyond that, resize would append zeros.
Bytes Cut(Bytes record, std::size_t length) {
  record.resize(length);
  return record;
}

// WithParamInterface adds the parameter to the existing fixture, so Extract and FilesIn can be
// used here too.
class BrokenRecordTest : public ExtractCommandTest, public testing::WithParamInterface<BrokenRecord> {};

TEST_P(BrokenRecordTest, IsRefusedOrWithDamagedComesOutAsItIs) {
  const BrokenRecord& c = GetParam();
  Store(PutInput("plain.txt", ToBytes("plain")));
  lod::TLOD archive;
  archive.FileName = Archive();
  archive.Open();
  archive.StoreTyped(c.record, "Broken.pcx", c.type);
  // Taken after the broken record is stored, so the comparison at the end covers both extractions
  // and the check.
  const Bytes before = ReadAll(Archive());

  fs::create_directory(WorkFile("out"));
  const ProcessResult refused = Extract({"--into", "out", "Broken.pcx"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(
      refused.standardError.rfind("baleworth-lod extract: Broken.pcx: The entry is damaged: its data is not a valid "
                                  "picture record: ",
                                  0),
      0u)
      << refused.standardError;
  EXPECT_EQ(FilesIn(WorkFile("out")), std::vector<std::string>{});
  const ProcessResult check = RunProcess(BuiltExecutable("baleworth-lod"), {"check", Archive()}, WorkFolder());
  EXPECT_NE(check.standardOutput.find("entry \"Broken.pcx\": its data is not a valid picture record: "),
            std::string::npos)
      << check.standardOutput;

  // --damaged writes the bytes but the run still counts as failed. The file keeps the name
  // Broken.pcx, since its data did not become a BMP.
  const ProcessResult result = Extract({"--into", "out", "--damaged", "Broken.pcx"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(FilesIn(WorkFile("out")), std::vector<std::string>{"Broken.pcx"});
  EXPECT_EQ(ReadAll(WorkFile("out/Broken.pcx")), c.record);
  EXPECT_EQ(ReadAll(Archive()), before);
}

// The size is at offset 0, the width at 4, the height at 8 and the pixels start at 12. For 5 x 3
// pixels, a cut at 20 leaves 8 of 15 pixels and one at 127 leaves 100 palette bytes. A size of 30
// gives two bytes per pixel where 24-bit needs 45 in all, and 100000 x 100000 pixels overflow 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Records, BrokenRecordTest,
    testing::Values(BrokenRecord{"Empty", {}, 16}, BrokenRecord{"CutInTheHeader", Cut(EightBitRecord(5, 3), 8), 16},
                    BrokenRecord{"CutInThePixels", Cut(EightBitRecord(5, 3), 20), 16},
                    BrokenRecord{"CutInThePalette", Cut(EightBitRecord(5, 3), 12 + 15 + 100), 16},
                    BrokenRecord{"WidthNegative", WithField(EightBitRecord(5, 3), 4, -5), 16},
                    BrokenRecord{"HeightNegative", WithField(TwentyFourBitRecord(5, 3), 8, -3), 17},
                    BrokenRecord{"HugeDimensions",
                                 WithField(WithField(TwentyFourBitRecord(5, 3), 4, 100000), 8, 100000), 17},
                    BrokenRecord{"SizeNegative", WithField(EightBitRecord(5, 3), 0, -1), 16},
                    BrokenRecord{"SizePastTheEnd", WithField(TwentyFourBitRecord(5, 3), 0, 100000), 17},
                    BrokenRecord{"TwoBytesPerPixel", WithField(TwentyFourBitRecord(5, 3), 0, 30), 17}),
    [](const testing::TestParamInfo<BrokenRecord>& info) { return std::string(info.param.name); });

}  // namespace extract_command_test
