// baleworth-lod compact: the archive rewritten without unused space.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder.h"
#include "lod/archive/journal.h"
#include "rtl/file_stream.h"
#include "tool_fixture.h"

namespace compact_command_test {

using namespace testing_support;
namespace fs = std::filesystem;

// Builds archives with unused space, runs the compact command on them as a separate process, and
// reads the result back to see that entries kept their content while the gaps went. StoreMany
// makes the gaps through ordinary stores; other tests lay out records and data by hand for
// arrangements that stores would not readily give. Several tests also run check afterwards as a
// second opinion. Failed runs must leave the archive byte for byte as it was.
class CompactCommandTest : public ToolFixture {
 protected:
  ProcessResult Compact() const {
    return RunProcess(BuiltExecutable("baleworth-lod"), {"compact", Archive()}, WorkFolder());
  }
  // Passes --no-backup so that removing an entry leaves no backup behind.
  ProcessResult RemoveEntry(const std::string& name) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), {"remove", Archive(), "--no-backup", name}, WorkFolder());
  }
  // Replacements that outgrow their place move to the end and leave their old bytes behind.
  void StoreMany() {
    // Each round makes grow.bin and text.txt larger: 1000, 1700, 2400 and 3100 random bytes, and
    // 5000 to 14000 equal letters. The keep files get a new name every round, so they sit between
    // the old places and separate the gaps.
    for (int round = 0; round < 4; ++round) {
      Store(PutInput("grow.bin", RandomBytes(1000 + 700 * static_cast<std::size_t>(round), round)));
      Store(PutInput("text.txt", Bytes(5000 + 3000 * static_cast<std::size_t>(round), 't')));
      Store(PutInput("keep" + std::to_string(round) + ".dat", RandomBytes(300, 40 + round)));
    }
    // Leaves a hole that comes from a removal and not from a replacement, with five entries
    // remaining.
    ASSERT_EQ(RemoveEntry("keep1.dat").exitCode, 0);
  }
};

TEST_F(CompactCommandTest, UnusedSpaceGoesAndEveryEntryKeepsItsRecordAndBytes) {
  StoreMany();
  const ParsedArchive before = ReadArchive();
  const ProcessResult result = Compact();
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const ParsedArchive after = ReadArchive();
  EXPECT_LT(after.file.size(), before.file.size());
  EXPECT_EQ(result.standardOutput, "Compacted: " + std::to_string(before.file.size()) + " bytes before, " +
                                       std::to_string(after.file.size()) + " after, " +
                                       std::to_string(before.file.size() - after.file.size()) + " saved\n");
  // Same header, same records in the same order but for their offsets, same stored bytes.
  EXPECT_TRUE(std::equal(after.file.begin(), after.file.begin() + 92, before.file.begin()));
  ASSERT_EQ(after.entries.size(), before.entries.size());
  // The running position where the next entry's data must begin; it starts right after the table
  // area.
  std::size_t end = kEmptyArchiveBytes;
  for (std::size_t i = 0; i < after.entries.size(); ++i) {
    const ParsedEntry& was = before.entries[i];
    const ParsedEntry& is = after.entries[i];
    EXPECT_EQ(is.name, was.name);
    EXPECT_EQ(is.size, was.size);
    EXPECT_EQ(is.packedSize, was.packedSize) << "packed entries stay packed as they were";
    EXPECT_EQ(is.type, was.type);
    // A packedSize of zero means the data is stored unpacked, so size then gives the bytes taken
    // up in the file.
    const std::size_t stored = static_cast<std::size_t>(is.packedSize != 0 ? is.packedSize : is.size);
    // Comparing with the running end rules out both gaps and overlaps.
    EXPECT_EQ(static_cast<std::size_t>(is.offset), end) << "data packed in record order after the table area";
    EXPECT_TRUE(std::equal(after.file.begin() + is.offset, after.file.begin() + is.offset + static_cast<long>(stored),
                           before.file.begin() + was.offset));
    EXPECT_EQ(EntryData(after, is), EntryData(before, was)) << is.name;
    end += stored;
  }
  // Nothing may follow the last entry's data.
  EXPECT_EQ(after.file.size(), end);
  const ProcessResult check = RunProcess(BuiltExecutable("baleworth-lod"), {"check", Archive()}, WorkFolder());
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  // And the tool goes on storing into it.
  Store(PutInput("later.txt", ToBytes("later")));
  EXPECT_NE(FindParsed(ReadArchive(), "later.txt"), nullptr);
}

TEST_F(CompactCommandTest, SharedBytesStaySharedAndATableAreaBeyondTenThousandStays) {
  // A foreign table: 10001 records, two of them on the same bytes, and unused space.
  std::vector<RawRecord> records;
  // The table holds one record more than ten thousand, so data starts at 92 + 320032 = 320124 and
  // not at kEmptyArchiveBytes.
  const std::int32_t data = 92 + 10001 * 32;
  // These records have size 0 and all point at the same place; they must take up no space in the
  // result.
  for (int i = 0; i < 10001; ++i) records.push_back({"e" + std::to_string(100000 + i), data + 100, 0});
  // The first two records name the same five bytes. Compacting has to copy them once and point
  // both records at the copy.
  records[0] = {"a0", data + 50, 5};
  records[1] = {"a1", data + 50, 5};
  records[2] = {"a2", data + 80, 3};
  Bytes file = BuildArchive(records, static_cast<std::size_t>(data) + 200);
  PutBytes(file, static_cast<std::size_t>(data) + 50, ToBytes("share"));
  PutBytes(file, static_cast<std::size_t>(data) + 80, ToBytes("own"));
  WriteAll(Archive(), file);
  ASSERT_EQ(Compact().exitCode, 0);
  const ParsedArchive after = ReadArchive();
  EXPECT_EQ(after.entries[0].offset, data);
  EXPECT_EQ(after.entries[1].offset, data);
  EXPECT_EQ(after.entries[2].offset, data + 5);
  // Five shared bytes and three of its own make 8, out of the 200 that followed the table before.
  EXPECT_EQ(after.file.size(), static_cast<std::size_t>(data) + 8);
  EXPECT_EQ(EntryData(after, after.entries[1]), ToBytes("share"));
}

TEST_F(CompactCommandTest, AnArchiveInUseOrDamagedIsLeftAlone) {
  StoreMany();
  const Bytes before = ReadAll(Archive());
  {
    // Holds the archive open so that others may read but not write it. The enclosing block closes
    // it again before the damaged archive is written.
    rtl::TFileStream game(Archive(), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    // Without waiting for the game to let go.
    const ProcessResult result =
        RunProcess(BuiltExecutable("baleworth-lod"), {"compact", Archive(), "--wait", "0"}, WorkFolder());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("baleworth-lod compact: "), std::string::npos);
    EXPECT_EQ(ReadAll(Archive()), before);
  }
  Bytes damaged = before;
  // In little-endian order these bytes are 0x7FFFFFFF, and offset 92 + 16 is the offset field of
  // the first record.
  PutBytes(damaged, 92 + 16, Bytes{0xFF, 0xFF, 0xFF, 0x7F});  // the first record's offset, past the end
  WriteAll(Archive(), damaged);
  const ProcessResult result = Compact();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("claims bytes outside the file"), std::string::npos) << result.standardError;
  EXPECT_EQ(ReadAll(Archive()), damaged);
  // Covers both failed runs: no file whose name starts with this prefix may be left in the folder.
  for (const auto& item : fs::directory_iterator(folder_.File(""))) {
    EXPECT_EQ(item.path().filename().string().rfind(".baleworth-", 0), std::string::npos) << item.path();
  }
}

// Each entry moves to where the others' bytes lay, and the first is larger than the piece
// that is copied at a time: every one still comes out whole.
TEST_F(CompactCommandTest, DataLaidOutInTheReverseOfTheTableComesOutWhole) {
  const std::vector<Bytes> data{RandomBytes(1200000, 50), RandomBytes(70000, 51), ToBytes("third")};
  std::vector<RawRecord> records;
  // The 11 spare bytes keep even the first piece of data from already being in its final place.
  std::size_t at = kEmptyArchiveBytes + 11;
  // Goes from the last entry to the first, placing data upwards in the file. The third lands 11
  // bytes after the table area, the second at 1016 and the first at 72016.
  for (std::size_t i = data.size(); i-- > 0;) {
    // Inserting at the front keeps the records in the order of data, so records[i] still describes
    // data[i] while the offsets run the other way.
    records.insert(records.begin(), {"e" + std::to_string(i) + ".bin", static_cast<std::int32_t>(at),
                                     static_cast<std::int32_t>(data[i].size())});
    at += data[i].size() + 1000;
  }
  Bytes file = BuildArchive(records, at);
  for (std::size_t i = 0; i < data.size(); ++i) PutBytes(file, static_cast<std::size_t>(records[i].offset), data[i]);
  WriteAll(Archive(), file);
  const ProcessResult result = Compact();
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const ParsedArchive after = ReadArchive();
  // The lengths of the three entries alone; the 11 bytes in front and the 1000 after each are
  // gone.
  EXPECT_EQ(after.file.size(), kEmptyArchiveBytes + 1200000 + 70000 + 5);
  ASSERT_EQ(after.entries.size(), data.size());
  for (std::size_t i = 0; i < data.size(); ++i) EXPECT_EQ(EntryData(after, after.entries[i]), data[i]) << i;
  const ProcessResult check = RunProcess(BuiltExecutable("baleworth-lod"), {"check", Archive()}, WorkFolder());
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  // A finished run leaves no journal, which the next command would otherwise take for an
  // interrupted store.
  EXPECT_FALSE(fs::exists(lod::JournalPath(Archive())));
}

}  // namespace compact_command_test
