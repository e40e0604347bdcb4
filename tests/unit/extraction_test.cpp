/*
 * Checks what extracting an entry yields, from sound archives and from damaged ones. Sound
 * archives are filled through Store; damaged ones are put together byte by byte with OpenBuilt,
 * since their records must claim offsets and sizes that do not fit the data. Extract leaves its
 * result in LastData and also writes it to a file when given a path, so most checks read LastData
 * right after the call. Failures are compared by their message.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder.h"
#include "file_bytes.h"
#include "lod/archive/lod.h"
#include "rtl/exception.h"
#include "temp_folder.h"
#include "zlib.h"

namespace extraction_test {

using namespace testing_support;

// The buffer starts at the worst-case size zlib gives for this input; compress2 then sets length
// to the bytes really used, and the buffer is cut to that.
Bytes Deflated(const Bytes& data) {
  uLongf length = compressBound(data.size());
  Bytes packed(length);
  compress2(packed.data(), &length, data.data(), data.size(), 6);
  packed.resize(length);
  return packed;
}

class ExtractTest : public ::testing::Test {
 protected:
  // Sets just the name. Each test must still call CreateEmpty or OpenBuilt before it uses the
  // archive.
  ExtractTest() { archive.FileName = folder.File("h3bitmap.lod"); }

  // An archive holding exactly the given records and bytes, opened as the tool opens it.
  void OpenBuilt(const std::vector<RawRecord>& records, const Bytes& tail) {
    // The tail follows the 400 bytes asked for here, which is why the records in the tests below
    // count their offsets from 400.
    Bytes file = BuildArchive(records, 400);
    file.insert(file.end(), tail.begin(), tail.end());
    WriteAll(archive.FileName, file);
    archive.Open();
  }

  // An empty result means that the extraction went through. An exception of another kind is not
  // caught here and fails the test itself.
  std::string ExtractFailure(std::int32_t index) {
    try {
      archive.Extract(index, "");
    } catch (const rtl::Exception& e) {
      return e.Message();
    }
    return "";
  }

  // Declared before the archive, so it is built first, when the constructor needs its path, and
  // destroyed last, after the archive has let go of its file.
  TempFolder folder;
  lod::TLOD archive;
};

TEST_F(ExtractTest, GivesBackStoredAndPackedEntriesAndWritesThemToFilesWithTheirFolders) {
  archive.CreateEmpty();
  // Repeated bytes pack well and random ones hardly at all, so the two entries differ in how much
  // there is to gain from packing.
  const Bytes text(5000, 'x');
  const Bytes noise = RandomBytes(3000);
  archive.Store(text, "text.txt");
  archive.Store(noise, "noise.bin");
  archive.Store({}, "empty.txt");

  archive.Extract(archive.Find("text.txt"), "");
  EXPECT_EQ(archive.LastData, text);
  // Neither "out" nor "deeper" exists yet, so the extraction has to make both levels.
  archive.Extract(archive.Find("noise.bin"), folder.File("out") + "/deeper/noise.bin");
  EXPECT_EQ(archive.LastData, noise);
  EXPECT_EQ(ReadAll(folder.File("out/deeper/noise.bin")), noise);
  archive.Extract(archive.Find("empty.txt"), folder.File("empty.txt"));
  EXPECT_TRUE(archive.LastData.empty());
  EXPECT_EQ(std::filesystem::file_size(folder.File("empty.txt")), 0u);
}

TEST_F(ExtractTest, AnIndexOutsideTheTableIsAListIndexFailure) {
  archive.CreateEmpty();
  archive.Store(ToBytes("one"), "one.txt");
  // With one entry, 0 is the one valid index: 1 is the first past the end, and the largest 32-bit
  // value would overflow if the bounds check added to it.
  for (const std::int32_t index : {-1, 1, 2147483647}) {
    try {
      archive.Extract(index, "");
      ADD_FAILURE() << index;
    } catch (const lod::ELodException& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

// What lies past the end of the file, or past the end of a cut zlib stream, stays zero.
TEST_F(ExtractTest, ASourceThatEndsEarlyLeavesTheRestZero) {
  const Bytes data = ToBytes("The quick brown fox jumps over the lazy dog, again and again and again.");
  const Bytes packed = Deflated(data);
  const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
  const std::int32_t start = 400;
  Bytes tail{'a', 'b', 'c'};  // the cut stream ends the file
  tail.insert(tail.end(), cut.begin(), cut.end());
  const auto end = static_cast<std::int32_t>(start + tail.size());
  // The first record claims the full packed length though half of it is there. The second starts
  // two bytes before the end of the file and claims ten, with packed size 0 for stored data, so
  // two bytes are real and eight must be zero.
  OpenBuilt(
      {{"cut.txt", start + 3, static_cast<std::int32_t>(data.size()), 2, static_cast<std::int32_t>(packed.size())},
       {"end.txt", end - 2, 10, 2, 0}},
      tail);

  archive.Extract(archive.Find("cut.txt"), "");
  ASSERT_EQ(archive.LastData.size(), data.size());
  // The text has no zero byte, so the first zero marks where the unpacked part stops. What comes
  // before it must match the text, and what follows must all be zero.
  const auto firstZero = std::find(archive.LastData.begin(), archive.LastData.end(), 0);
  EXPECT_LT(firstZero, archive.LastData.end()) << "a cut stream cannot give every byte";
  EXPECT_TRUE(std::equal(archive.LastData.begin(), firstZero, data.begin()));
  EXPECT_TRUE(std::all_of(firstZero, archive.LastData.end(), [](std::uint8_t b) { return b == 0; }));

  archive.Extract(archive.Find("end.txt"), "");
  EXPECT_EQ(archive.LastData, (Bytes{tail[tail.size() - 2], tail.back(), 0, 0, 0, 0, 0, 0, 0, 0}))
      << "the bytes that are there, then zeros";
}

// A few bytes of table could claim gigabytes of zeros: the fill stops at the archive's own
// size, and such an entry is not read at all (so it is not backed up).
TEST_F(ExtractTest, NoZerosAreMadeUpBeyondTheArchivesOwnSize) {
  const Bytes data = ToBytes("The quick brown fox jumps over the lazy dog, again and again and again.");
  const Bytes packed = Deflated(data);
  // The limit is on the claimed size, not on offset plus size. "filesize.bin" claims exactly the
  // file's length and passes, although it starts at 400 and so ends in 400 made-up zeros; one byte
  // more is refused.
  OpenBuilt({{"huge.bin", 400, 0x7FFFFFFF, 1, 0},
             {"hugepacked.txt", 400, 0x7FFFFFFF, 2, static_cast<std::int32_t>(packed.size())},
             {"filesize.bin", 400, 400 + static_cast<std::int32_t>(packed.size()), 1, 0},
             {"onemore.bin", 400, 401 + static_cast<std::int32_t>(packed.size()), 1, 0}},
            packed);
  const auto fileSize = 400 + packed.size();
  for (const char* name : {"huge.bin", "hugepacked.txt", "onemore.bin"}) {
    EXPECT_NE(ExtractFailure(archive.Find(name)).find("is only " + std::to_string(fileSize) + " bytes long"),
              std::string::npos)
        << name;
  }
  archive.Extract(archive.Find("filesize.bin"), "");
  ASSERT_EQ(archive.LastData.size(), fileSize) << "zeros up to the archive's own size, as a cut file gives";
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), archive.LastData.begin()));
  EXPECT_TRUE(std::all_of(archive.LastData.begin() + static_cast<std::ptrdiff_t>(packed.size()), archive.LastData.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST_F(ExtractTest, DamagedRecordsFailWithoutSizingAnything) {
  // Bytes of 0xEE do not form a zlib header, so "badzip.txt" fails in unpacking, while a negative
  // size or offset is reported as a failed read.
  OpenBuilt({{"badzip.txt", 400, 20, 2, 8}, {"negative.txt", 400, -5, 2, 0}, {"before.txt", -1, 4, 2, 0}},
            Bytes(8, 0xEE));
  EXPECT_EQ(ExtractFailure(archive.Find("badzip.txt")), "Error");
  EXPECT_EQ(ExtractFailure(archive.Find("negative.txt")), "Stream read error");
  EXPECT_EQ(ExtractFailure(archive.Find("before.txt")), "Stream read error");
}

}  // namespace extraction_test
