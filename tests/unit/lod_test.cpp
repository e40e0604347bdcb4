/*
 * Stores entries in real archives in a temporary folder and reads them back with a separate
 * parser, so the file's bytes are checked and not merely what the archive object remembers. The
 * fixture creates an empty archive for each test; a test then stores through that object, parses
 * the file again and compares entries, offsets and file length. Placement and the choice of
 * records to rewrite are tested without files, by calling lod::PlanStore and
 * lod::EncodeChangedRecords on tables built in memory. Refused names, locked files and damaged
 * archives are checked for two things: the exception raised, and a file that stays byte for byte
 * as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <tuple>
#include <vector>

#include "archive_reader.h"
#include "file_bytes.h"
#include "lod/archive/lod.h"
#include "lod/archive/store_plan.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "temp_folder.h"

namespace lod_test {

using namespace testing_support;

// The tests start from a new archive of 320092 bytes: a 92-byte header and a zeroed area for 10000
// records of 32 bytes. The first stored byte therefore lands at offset 320092, a number that many
// expectations below rely on.
class LodTest : public ::testing::Test {
 protected:
  LodTest() {
    archive.FileName = folder.File("h3bitmap.lod");
    archive.CreateEmpty();
  }

  // Parses the file anew on each call, so a result shows the archive at that moment and goes stale
  // with the next store.
  ParsedArchive OnDisk() const { return ParseArchiveFile(archive.FileName); }
  std::uintmax_t FileSize() const { return std::filesystem::file_size(archive.FileName); }
  void Store(const std::string& name, const Bytes& data) { archive.Store(data, name); }
  // The parse result is static so that the returned reference outlives the call. The next call of
  // Entry overwrites it, so copy out what you need, as with the offset of a.dat below, and do not
  // hold two results at once.
  const ParsedEntry& Entry(const std::string& name) const {
    static ParsedArchive parsed;
    parsed = OnDisk();
    const ParsedEntry* entry = FindParsed(parsed, name);
    if (entry == nullptr) throw std::runtime_error("no entry " + name);
    return *entry;
  }

  // Declared before the archive, so the folder exists when the archive gets its path and is
  // destroyed after it.
  TempFolder folder;
  lod::TLOD archive;
};

TEST_F(LodTest, NewArchiveIsTheHeaderAndAnEmptyTableArea) {
  const Bytes file = ReadAll(archive.FileName);
  ASSERT_EQ(file.size(), 320092u);
  const Bytes start{'L', 'O', 'D', 0, 200, 0, 0, 0};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), file.begin()));
  EXPECT_TRUE(std::all_of(file.begin() + 8, file.end(), [](std::uint8_t b) { return b == 0; }));
  // The bytes 'L', 'O', 'D', 0 read as a little-endian integer: 0x4C, 0x4F, 0x44 and 0 give
  // 0x00444F4C.
  EXPECT_EQ(archive.Header.Signature, 0x444F4Cu);
  EXPECT_EQ(archive.Header.Version, 200);
  EXPECT_EQ(archive.Header.Count, 0);
  EXPECT_TRUE(archive.Entries.empty());
}

// When the file already exists, CreateEmpty must take over its contents: the late object ends up
// with the one stored entry in its header count, and the entry is still on disk.
TEST_F(LodTest, CreateEmptyNeverOverwritesAnArchiveThatAppearedMeanwhile) {
  Store("keep.txt", ToBytes("kept"));
  lod::TLOD late;
  late.FileName = archive.FileName;
  late.CreateEmpty();
  EXPECT_EQ(late.Header.Count, 1);
  EXPECT_NE(FindParsed(OnDisk(), "keep.txt"), nullptr);
}

TEST_F(LodTest, FirstStoreAppendsAfterTheTableArea) {
  Store("a.txt", ToBytes("0123456789"));
  const ParsedArchive parsed = OnDisk();
  ASSERT_EQ(parsed.count, 1);
  const ParsedEntry& entry = parsed.entries[0];
  EXPECT_EQ(entry.name, "a.txt");
  EXPECT_EQ(entry.offset, 320092);
  EXPECT_EQ(entry.size, 10);
  EXPECT_EQ(entry.packedSize, 0);
  EXPECT_EQ(entry.type, 2);
  // 320092 plus the ten bytes stored; data begins after the whole table area even though one
  // record is in use.
  EXPECT_EQ(parsed.file.size(), 320102u);
  EXPECT_EQ(parsed.signature, 0x444F4Cu);
  EXPECT_EQ(parsed.version, 200);
  // The name's unused bytes are zero, so both builds write the same bytes.
  EXPECT_TRUE(std::all_of(entry.nameBytes + 5, entry.nameBytes + 16, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(archive.Header.Count, 1);
  EXPECT_EQ(archive.Entries[0].Offset, 320092);
}

// The data of these cases, and of the refused archives below, is made when the case runs: made
// at start-up, it would cost every process of the test program its bytes.
struct CompressionCase {
  const char* what;
  Bytes (*data)();
  bool packed;
};

// LodTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class CompressionChoiceTest : public LodTest, public ::testing::WithParamInterface<CompressionCase> {};

TEST_P(CompressionChoiceTest, PacksOnlyLongDataThatShrinks) {
  const CompressionCase& c = GetParam();
  const Bytes data = c.data();
  Store("x.dat", data);
  const ParsedArchive parsed = OnDisk();
  const ParsedEntry& entry = parsed.entries.at(0);
  // A packed size of 0 marks an entry stored as it is; any other value is the length of its bytes
  // in the file.
  EXPECT_EQ(entry.packedSize != 0, c.packed) << c.what;
  if (c.packed) {
    EXPECT_LT(entry.packedSize, entry.size);
    // 0x78 is the first byte of a zlib stream with the usual 32 KiB window, so this tells zlib
    // framing from raw deflate data.
    EXPECT_EQ(parsed.file[entry.offset], 0x78) << "zlib framing";
  }
  EXPECT_EQ(EntryData(parsed, entry), data);
  EXPECT_EQ(parsed.file.size(), 320092u + static_cast<std::size_t>(c.packed ? entry.packedSize : entry.size));
}

// The two repeated-byte cases pin the limit: 16 bytes stay plain although they would shrink, 17
// are packed. The random cases are long enough but do not get smaller, so they must be stored
// plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompressionChoiceTest,
    ::testing::Values(CompressionCase{"SixteenRepeatedBytes", [] { return Bytes(16, 'a'); }, false},
                      CompressionCase{"SeventeenRepeatedBytes", [] { return Bytes(17, 'a'); }, true},
                      CompressionCase{"SeventeenRandomBytes", [] { return RandomBytes(17); }, false},
                      CompressionCase{"RandomKilobytes", [] { return RandomBytes(5000); }, false},
                      CompressionCase{"Empty", [] { return Bytes{}; }, false},
                      CompressionCase{"LargeText", [] { return Bytes(200000, 'z'); }, true}),
    [](const auto& info) { return std::string(info.param.what); });

// The random data does not shrink, so stored lengths equal the given ones. a.dat takes 100 bytes
// at 320092 and b.dat the 50 after it, which ends the file at 320242. Since b.dat stays last, the
// length holds even when a.dat drops to 40 bytes.
TEST_F(LodTest, ReplacingByDataNoLongerKeepsTheOffsetAndTheFileLength) {
  Store("a.dat", RandomBytes(100, 1));
  Store("b.dat", RandomBytes(50, 2));
  const std::int32_t offset = Entry("a.dat").offset;
  const auto size = FileSize();
  for (const Bytes& data : {RandomBytes(100, 3), RandomBytes(40, 4)}) {
    Store("a.dat", data);
    EXPECT_EQ(Entry("a.dat").offset, offset);
    EXPECT_EQ(FileSize(), size);
    EXPECT_EQ(EntryData(OnDisk(), Entry("a.dat")), data);
  }
  EXPECT_EQ(EntryData(OnDisk(), Entry("b.dat")), RandomBytes(50, 2));
}

// Where a store puts its bytes is decided before any write (lod::PlanStore); these cases check
// that decision without files. Records stand behind a new archive's table area.
constexpr std::int32_t kDataStart = 320092;

struct StoredRecord {
  const char* name;
  std::int32_t offset;
  std::int32_t length;
};

// The replaced name must be in the table: the test expects the plan to have as many records as
// before, which a new name would break.
struct PlacementCase {
  const char* name;
  std::vector<StoredRecord> table;  // in name order; the last bytes end the file
  const char* replaced;
  std::int32_t length;
  std::int64_t offset;   // where the new bytes go
  std::int64_t fileEnd;  // where the last record's bytes end afterwards: the file's length
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it, the
// struct would be shown as a dump of raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

std::vector<lod::TLodEntry> RecordsOf(const std::vector<StoredRecord>& table) {
  std::vector<lod::TLodEntry> records;
  for (const StoredRecord& r : table) {
    // The reference is used up before the next emplace_back, which may reallocate the vector and
    // leave it dangling.
    lod::TLodEntry& record = records.emplace_back();
    record.SetName(r.name);
    record.Offset = r.offset;
    record.Size = r.length;
    record.Type = 2;
  }
  return records;
}

// Starts at the end of the table area, so an empty table gives 320092 and not 0. The offset is
// widened to 64 bits before the addition, so the sum cannot overflow 32 bits.
std::int64_t EndOfBytes(const std::vector<lod::TLodEntry>& records) {
  std::int64_t end = kDataStart;
  for (const lod::TLodEntry& r : records) end = std::max(end, std::int64_t{r.Offset} + r.StoredLength());
  return end;
}

// Gathers a record's values into a tuple, so one EXPECT_EQ compares them all and a failure prints
// them.
auto Fields(const lod::TLodEntry& r) { return std::tuple(r.NameText(), r.Offset, r.Size, r.Type, r.PackedSize); }

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The end of file handed to PlanStore is computed from the table itself, so the last record's
// bytes end the file exactly. No case adds a record, so the table need not grow and no data may be
// moved.
TEST_P(PlacementTest, PutsTheBytesWhereTheyBelongAndLeavesTheOtherRecords) {
  const PlacementCase& c = GetParam();
  const std::vector<lod::TLodEntry> before = RecordsOf(c.table);
  const std::int64_t endOfFile = EndOfBytes(before);
  const lod::NewEntry entry{c.replaced, 2, c.length, c.length, false};
  const lod::StorePlan plan = lod::PlanStore(before, entry, endOfFile);
  EXPECT_EQ(plan.dataOffset, c.offset);
  EXPECT_EQ(EndOfBytes(plan.entries), c.fileEnd);
  EXPECT_TRUE(plan.moves.empty());
  ASSERT_EQ(plan.entries.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The replaced record is left out here; its placement is checked through dataOffset and the
    // end of the bytes.
    if (i != plan.index) {
      EXPECT_EQ(Fields(plan.entries[i]), Fields(before[i])) << before[i].NameText();
    }
  }
}

// a.dat has a room of 100 bytes before b.dat, whose 50 bytes end the file.
const std::vector<StoredRecord> kFullRoom{{"a.dat", kDataStart, 100}, {"b.dat", kDataStart + 100, 50}};
// Here a.dat uses 60 bytes and 40 unused ones follow before b.dat. Replacement data of 100 bytes
// just fits, while 101 would overwrite b.dat's first byte and so goes to the end of the file, from
// 150 to 251 past the data start.
const std::vector<StoredRecord> kRoomWithGap{{"a.dat", kDataStart, 60}, {"b.dat", kDataStart + 100, 50}};

INSTANTIATE_TEST_SUITE_P(
    Replacements, PlacementTest,
    ::testing::Values(
        PlacementCase{"SameLengthStays", kFullRoom, "a.dat", 100, kDataStart, kDataStart + 150},
        PlacementCase{"ShorterStays", kFullRoom, "a.dat", 40, kDataStart, kDataStart + 150},
        PlacementCase{"TheLastEntryGrowsInPlace", kFullRoom, "b.dat", 80, kDataStart + 100, kDataStart + 180},
        PlacementCase{"GrowingUpToTheNextEntryStays", kRoomWithGap, "a.dat", 100, kDataStart, kDataStart + 150},
        PlacementCase{"GrowingOneByteIntoTheNextEntryMovesToTheEnd", kRoomWithGap, "a.dat", 101, kDataStart + 150,
                      kDataStart + 251},
        // As a store leaves it: the empty entry's offset is where the next bytes went.
        PlacementCase{"AnEmptyEntryAppends",
                      {{"b.dat", kDataStart, 30}, {"empty.dat", kDataStart, 0}},
                      "empty.dat",
                      20,
                      kDataStart + 30,
                      kDataStart + 50},
        // An empty entry holds no bytes to reuse, however much room follows its offset.
        PlacementCase{"AnEmptyEntryWithRoomAfterItAppends",
                      {{"a.dat", kDataStart, 0}, {"b.dat", kDataStart + 100, 50}},
                      "a.dat",
                      20,
                      kDataStart + 150,
                      kDataStart + 170}),
    [](const auto& info) { return std::string(info.param.name); });

// The neighbours on both sides show that the replaced record keeps its place in the name order.
// The new data is one byte longer and zzz.def follows directly, so it cannot stay where the old
// bytes were.
TEST_F(LodTest, ReplacingIgnoresCaseAndTakesTheNewSpelling) {
  Store("aaa.def", Bytes{7, 0, 0, 0});
  Store("foo.def", Bytes{1, 0, 0, 0});
  Store("zzz.def", Bytes{9, 0, 0, 0});
  Store("Foo.DEF", Bytes{2, 0, 0, 0, 5});
  const ParsedArchive parsed = OnDisk();
  ASSERT_EQ(parsed.count, 3);
  EXPECT_EQ(parsed.entries[1].name, "Foo.DEF");
  EXPECT_EQ(parsed.entries[1].type, 2);
  EXPECT_EQ(EntryData(parsed, parsed.entries[1]), (Bytes{2, 0, 0, 0, 5}));
}

// The expected order fixes how names compare. "a_b" comes before "aab" because '_' (0x5F) is below
// 'a' (0x61) but above 'A' (0x41), so letters are folded to lower case, not upper. "\xC4x" comes
// last because bytes compare as unsigned; as a signed char, 0xC4 would be negative and sort first.
TEST_F(LodTest, TableStaysSortedWhateverTheStoreOrder) {
  for (const char* name : {"ba", "B", "aab", "a_b", "\xC4x", "Zed.txt", "a"}) Store(name, ToBytes(name));
  const ParsedArchive parsed = OnDisk();
  EXPECT_EQ(CheckArchive(parsed), "");
  std::vector<std::string> names;
  for (const auto& e : parsed.entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a_b", "aab", "B", "ba", "Zed.txt", "\xC4x"}));
}

// A name field has 16 bytes and the last must stay zero. "abcdefghijk.txt" has exactly 15
// characters and is accepted; one letter more is refused, with both the file and the count in
// memory unchanged.
TEST_F(LodTest, NamesLongerThanFifteenCharactersFailBeforeAnythingIsWritten) {
  Store("abcdefghijk.txt", ToBytes("fifteen"));
  const Bytes before = ReadAll(archive.FileName);
  try {
    Store("abcdefghijkl.txt", ToBytes("sixteen"));
    // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
    FAIL() << "a 16-character name was stored";
  } catch (const rtl::EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "File name length must not exceed 15 symbols (Lod, line 473)");
  }
  EXPECT_EQ(ReadAll(archive.FileName), before);
  EXPECT_EQ(archive.Header.Count, 1);
}

TEST_F(LodTest, VersionAndReservedBytesSurviveAStore) {
  Bytes file = ReadAll(archive.FileName);
  file[4] = 150;
  // Each byte gets its own nonzero value, so an area that was cleared or shifted would show up in
  // the comparison.
  for (std::size_t i = 12; i < 92; ++i) file[i] = static_cast<std::uint8_t>(i);
  file[320000] = 0xEE;  // unused table area
  WriteAll(archive.FileName, file);
  // The object still holds the header from CreateEmpty, with version 200; opening again loads the
  // altered one.
  archive.Open();
  Store("a.txt", ToBytes("text"));
  const Bytes after = ReadAll(archive.FileName);
  EXPECT_EQ(ReadInt32(after, 4), 150);
  EXPECT_TRUE(std::equal(file.begin() + 12, file.begin() + 92, after.begin() + 12));
  EXPECT_EQ(after[320000], 0xEE);
}

// Neither object is told of the other's stores. The second store must work from the table now on
// disk: writing back the empty one read at Open would lose first.txt.
TEST_F(LodTest, StoresOfTwoObjectsOnOneFileKeepBothEntries) {
  lod::TLOD other;
  other.FileName = archive.FileName;
  other.Open();
  Store("first.txt", ToBytes("one"));
  other.Store(ToBytes("two"), "second.txt");  // its table predates the first store
  const ParsedArchive parsed = OnDisk();
  EXPECT_EQ(parsed.count, 2);
  EXPECT_EQ(EntryData(parsed, *FindParsed(parsed, "first.txt")), ToBytes("one"));
  EXPECT_EQ(EntryData(parsed, *FindParsed(parsed, "second.txt")), ToBytes("two"));
  EXPECT_EQ(CheckArchive(parsed), "");
}

TEST_F(LodTest, StoreFailsWhileAnotherHolderHasTheArchiveOpen) {
  Store("a.txt", ToBytes("a"));
  const Bytes before = ReadAll(archive.FileName);
  {
    // The holder merely reads and denies others nothing, yet the store must still fail to open the
    // file. The inner block closes the holder before the file is read again.
    rtl::TFileStream holder(archive.FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    EXPECT_THROW(Store("b.txt", ToBytes("b")), rtl::EFOpenError);
  }
  EXPECT_EQ(ReadAll(archive.FileName), before);
  EXPECT_EQ(archive.Header.Count, 1);
  ASSERT_EQ(archive.Entries.size(), 1u);
}

struct BadArchiveCase {
  const char* what;
  Bytes (*content)();
  bool notAnArchive;  // else the stream read error
};

class OpenRefusesTest : public ::testing::TestWithParam<BadArchiveCase> {};

// Writes the signature, version 200 and the count in little-endian order, leaving the rest zero.
// The count becomes unsigned before shifting, so -1 gives four 0xFF bytes. The file size must be
// at least 12, or the writes run past the end.
Bytes Header(std::int32_t count, std::size_t fileSize) {
  Bytes file(fileSize, 0);
  file[0] = 'L', file[1] = 'O', file[2] = 'D', file[4] = 200;
  for (int i = 0; i < 4; ++i) file[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
  return file;
}

// The two handlers separate a wrong signature from a file that is too short for what it claims;
// any other exception fails the test. After a refusal the object must be as empty as before.
TEST_P(OpenRefusesTest, RefusesAndLeavesTheFileAlone) {
  const BadArchiveCase& c = GetParam();
  const Bytes content = c.content();
  TempFolder folder;
  lod::TLOD archive;
  archive.FileName = folder.File("bad.lod");
  WriteAll(archive.FileName, content);
  try {
    archive.Open();
    FAIL() << c.what << " was opened";
  } catch (const lod::ELodException& e) {
    EXPECT_TRUE(c.notAnArchive) << c.what;
    EXPECT_EQ(e.Message(), "The file \"" + archive.FileName + "\" is not a LOD archive");
  } catch (const rtl::EReadError& e) {
    EXPECT_FALSE(c.notAnArchive) << c.what;
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_EQ(archive.Header.Count, 0);
  EXPECT_TRUE(archive.Entries.empty());
  // A store into it is refused the same way and writes nothing.
  EXPECT_THROW(archive.Store(ToBytes("data"), "a.txt"), rtl::Exception);
  EXPECT_EQ(ReadAll(archive.FileName), content);
}

// The text file is long enough for a header, so it fails on its signature. Thirty records need 92
// + 960 = 1052 bytes, but that file has 1020, one record short. The huge count times 32 does not
// fit in 32 bits, so a wrapped product must not make it look small enough.
INSTANTIATE_TEST_SUITE_P(Cases, OpenRefusesTest,
                         ::testing::Values(BadArchiveCase{"EmptyFile", [] { return Bytes{}; }, false},
                                           BadArchiveCase{"ShorterThanTheHeader",
                                                          [] {
                                                            return Bytes{'L', 'O', 'D', 0, 200};
                                                          },
                                                          false},
                                           BadArchiveCase{"TextFile", [] { return Bytes(400000, 'T'); }, true},
                                           BadArchiveCase{"NegativeCount", [] { return Header(-1, 1000); }, false},
                                           BadArchiveCase{"CountBeyondTheFile", [] { return Header(30, 92 + 29 * 32); },
                                                          false},
                                           BadArchiveCase{"HugeCount", [] { return Header(0x7FFFFFFF, 1000); }, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// A store into a table read as it stands writes only the records that differ from it: runs of
// neighbours, also across the blocks that equal records are passed over in, and every record
// past the old end.
struct ChangedRecordsCase {
  const char* what;
  std::vector<std::size_t> changed;                       // of the 200 records read
  std::size_t added;                                      // records past them
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first record, how many
};

class ChangedRecordsTest : public ::testing::TestWithParam<ChangedRecordsCase> {};

TEST_P(ChangedRecordsTest, AreEncodedInRunsOfNeighbours) {
  std::vector<lod::TLodEntry> before(200);
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Counting from 1000 keeps the numbers at four digits, so name order equals index order.
    before[i].SetName("r" + std::to_string(1000 + i));
    before[i].Offset = static_cast<std::int32_t>(320092 + 10 * i);
    before[i].Size = 10;
  }
  std::vector<lod::TLodEntry> table = before;
  // A change in a single field must be enough for a record to count as different.
  for (const std::size_t i : GetParam().changed) ++table[i].PackedSize;
  // Added records are copies of record 7. Equal to one already in the table, they must still be
  // written, since the old table has nothing at their positions.
  table.resize(table.size() + GetParam().added, before[7]);

  const std::vector<lod::RecordRun> runs = lod::EncodeChangedRecords(before, table);
  // Stops here on a mismatch, because the loop indexes the expected runs by the same number.
  ASSERT_EQ(runs.size(), GetParam().runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto [first, count] = GetParam().runs[r];
    const auto from = table.begin() + static_cast<std::ptrdiff_t>(first);
    EXPECT_EQ(runs[r].first, first) << "run " << r;
    // A run's bytes must equal the encoding of just those records, so they can be written in one
    // piece at the first record's place.
    EXPECT_EQ(runs[r].bytes, lod::EncodeTable({from, from + static_cast<std::ptrdiff_t>(count)})) << "run " << r;
  }
}

// In the last case the changed record 199 and the added record 200 are neighbours, so they form
// one run of two across the old end of the table.
INSTANTIATE_TEST_SUITE_P(
    Tables, ChangedRecordsTest,
    ::testing::Values(ChangedRecordsCase{"NoneChanged", {}, 0, {}},
                      ChangedRecordsCase{"OneInTheFirstBlock", {5}, 0, {{5, 1}}},
                      ChangedRecordsCase{"NeighboursAcrossABlockBoundary", {63, 64, 65}, 0, {{63, 3}}},
                      ChangedRecordsCase{"FarApart", {0, 130, 199}, 0, {{0, 1}, {130, 1}, {199, 1}}},
                      ChangedRecordsCase{"OnlyAdded", {}, 2, {{200, 2}}},
                      ChangedRecordsCase{"TheLastAndAdded", {199}, 1, {{199, 2}}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace lod_test
