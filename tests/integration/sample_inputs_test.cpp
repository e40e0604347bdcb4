// The inputs in samples/, which scripts/try-sample.sh drops on the tool, give the entries the
// README promises: a compressed text, an 8-bit picture that shows the BMP's own pixels, and an
// object package's three entries and its line in the object list file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp_reading.h"
#include "picture_bytes.h"
#include "tool_fixture.h"

namespace sample_inputs_test {

using namespace testing_support;
namespace fs = std::filesystem;

struct ExpectedEntry {
  const char* name;
  std::int32_t type;
};

class SampleInputsTest : public ToolFixture {
 protected:
  static std::string SamplePath(const std::string& name) { return std::string(BALEWORTH_SAMPLES) + "/" + name; }
  // Returns the bare name, which the tool resolves in its working folder. The copy fails if the
  // name is taken there already, so a sample can be put only once in a test.
  std::string PutSample(const std::string& name) const {
    fs::copy_file(SamplePath(name), WorkFile(name));
    return name;
  }
};

TEST_F(SampleInputsTest, EachSampleGivesTheEntriesTheReadmeNames) {
  const struct {
    const char* input;
    std::vector<ExpectedEntry> entries;
  } cases[] = {
      {"Welcome.txt", {{"Welcome.txt", 2}}},
      {"Banner.bmp", {{"Banner.pcx", 16}}},
      {"Signpost.obj", {{"Signpost.def", 0x43}, {"Signpost.msk", 79}, {"Signpost.msg", 79}}},
  };
  // The samples go into one archive, one after another, so the expected total grows from 1 to 2 to
  // 5. An entry too many or one lost from an earlier sample shows at once.
  std::size_t entryCount = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Store(PutSample(c.input));
    const ParsedArchive archive = ReadArchive();
    EXPECT_EQ(CheckArchive(archive), "");
    entryCount += c.entries.size();
    EXPECT_EQ(archive.entries.size(), entryCount);
    for (const ExpectedEntry& expected : c.entries) {
      const ParsedEntry* entry = FindParsed(archive, expected.name);
      // A missing entry ends the test here, so the lookups by name further down can use their
      // results without testing for null.
      ASSERT_NE(entry, nullptr) << expected.name;
      EXPECT_EQ(entry->type, expected.type) << expected.name;
    }
  }

  const ParsedArchive archive = ReadArchive();
  const ParsedEntry* welcome = FindParsed(archive, "Welcome.txt");
  // A packed size of zero marks data stored raw.
  EXPECT_NE(welcome->packedSize, 0) << "the sample text says it stays compressed";
  EXPECT_EQ(EntryData(archive, *welcome), ReadAll(SamplePath("Welcome.txt")));

  const BmpPicture bmp = ReadBmp(ReadAll(SamplePath("Banner.bmp")));
  EXPECT_EQ(bmp.bitsPerPixel, 8);
  const Bytes record = EntryData(archive, *FindParsed(archive, "Banner.pcx"));
  // The record holds its width at byte 4 and its height at byte 8. Both must match before the
  // loop, which uses the BMP's size to address the record.
  ASSERT_EQ(ReadInt32(record, 4), bmp.width);
  ASSERT_EQ(ReadInt32(record, 8), bmp.height);
  for (int y = 0; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      // Stops at the first wrong pixel, so one shifted row does not fill the report.
      ASSERT_EQ(RecordPixel(record, x, y), bmp.pixels[static_cast<std::size_t>(y * bmp.width + x)])
          << "at " << x << "," << y;
    }
  }

  EXPECT_EQ(EntryData(archive, *FindParsed(archive, "Signpost.msk")),
            EntryData(archive, *FindParsed(archive, "Signpost.msg")));
  // The whole file is compared: the heading, the number of objects and one line with tabs between
  // its columns, each ended by CR LF.
  EXPECT_EQ(Text(ReadAll((folder_.Path() / "Tarnvale" / "Objects" / "Baleworth.txt").string())),
            "Object String\tPos\tRandom\r\n1\r\nSignpost\t0\t1\r\n");
}

}  // namespace sample_inputs_test
