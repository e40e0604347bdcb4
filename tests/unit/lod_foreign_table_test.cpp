// Archives written by other tools, or damaged: the store must never make them worse.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder.h"
#include "archive_reader.h"
#include "file_bytes.h"
#include "lod/archive/journal.h"
#include "lod/archive/lod.h"
#include "temp_folder.h"

namespace lod_foreign_table_test {

using namespace testing_support;

// Each test puts hand-built bytes on disk, lets archive open and change them, then judges the
// result by parsing the file afresh with ParseArchiveFile, not by asking archive. A mistake in the
// table archive holds in memory therefore cannot hide a wrong file.
class ForeignArchiveTest : public ::testing::Test {
 protected:
  // The file has to exist and FileName has to be set before Open. Tests call this before any
  // Store, so the store starts from the foreign table.
  void Put(const Bytes& file) {
    WriteAll(Path(), file);
    archive.FileName = Path();
    archive.Open();
  }
  std::string Path() const { return folder.File("foreign.lod"); }
  ParsedArchive OnDisk() const { return ParseArchiveFile(Path()); }
  // A missing name throws, which fails the test with that name instead of dereferencing null. Keep
  // parsed in a named variable while the reference is in use, since the entry may live inside it.
  const ParsedEntry& Entry(const ParsedArchive& parsed, const std::string& name) const {
    const ParsedEntry* entry = FindParsed(parsed, name);
    if (entry == nullptr) throw std::runtime_error("no entry " + name);
    return *entry;
  }

  TempFolder folder;
  lod::TLOD archive;
};

// Two records claim some of the same bytes, as when a tool stores identical data once.
struct SharedBytesCase {
  const char* what;
  RawRecord a;  // offsets relative to the start of the data
  RawRecord b;
  // How many bytes replace a.txt; the cases go below, up to and beyond its old size.
  std::size_t newLength;
};

class SharedBytesTest : public ForeignArchiveTest, public ::testing::WithParamInterface<SharedBytesCase> {};

// The table has room for exactly its three records, so data starts at 92 + 96 = 188 and the file
// ends at 200. Replacing keeps the count at three, so nothing has to move to make room for the
// table. With OverlappingTailLongerData, a.txt holds 188 to 193 and b.txt 192 to 197: writing
// a.txt in place would spoil b.txt, so its 7 new bytes must go to 200.
TEST_P(SharedBytesTest, ReplacingOneRecordNeverWritesOverTheOther) {
  const SharedBytesCase& c = GetParam();
  constexpr std::int32_t kData = 92 + 3 * 32;
  RawRecord a = c.a, b = c.b;
  a.offset += kData;
  b.offset += kData;
  // z.txt owns the last two bytes, so a longer a.txt written in place, such as 12 bytes from 188,
  // would show up here as well as in b.txt.
  const RawRecord last{"z.txt", kData + 10, 2};
  Bytes file = BuildArchive({a, b, last}, kData + 12);
  PutBytes(file, kData, ToBytes("0123456789yz"));
  Put(file);
  // Taken from the built file before the store; for OtherInsideShorterData this is "456".
  const Bytes bBytes(file.begin() + b.offset, file.begin() + b.offset + b.size);

  archive.Store(RandomBytes(c.newLength, 9), "a.txt");

  const ParsedArchive parsed = OnDisk();
  EXPECT_EQ(CheckArchive(parsed), "");
  EXPECT_EQ(Entry(parsed, "a.txt").offset, kData + 12) << "the shared bytes are not a's alone";
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "a.txt")), RandomBytes(c.newLength, 9));
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "b.txt")), bBytes);
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "z.txt")), ToBytes("yz"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SharedBytesTest,
    ::testing::Values(SharedBytesCase{"SameBytesShorterData", {"a.txt", 0, 10}, {"b.txt", 0, 10}, 5},
                      SharedBytesCase{"SameBytesEqualData", {"a.txt", 0, 10}, {"b.txt", 0, 10}, 10},
                      SharedBytesCase{"SameStartLongerData", {"a.txt", 0, 4}, {"b.txt", 0, 10}, 12},
                      SharedBytesCase{"OtherInsideShorterData", {"a.txt", 0, 10}, {"b.txt", 4, 3}, 8},
                      SharedBytesCase{"InsideTheOtherShorterData", {"a.txt", 2, 5}, {"b.txt", 0, 10}, 3},
                      SharedBytesCase{"OverlappingTailLongerData", {"a.txt", 0, 6}, {"b.txt", 4, 6}, 7}),
    [](const auto& info) { return std::string(info.param.what); });

// Records whose bytes are not (wholly) in the file: never read, never moved, never a place
// for new data, and no obstacle to other entries.
struct OutsideCase {
  const char* what;
  // Added to kEnd, which is 159: 1 << 20 gives 1048735, -(kEnd + 100) gives -100, and -1 gives
  // 158, where just one of the ten claimed bytes exists, and that one is also the last byte of
  // k.txt.
  std::int32_t offsetFromEnd;  // relative to the end of the file
  std::int32_t size;
};

class OutsideRecordTest : public ForeignArchiveTest, public ::testing::WithParamInterface<OutsideCase> {
 public:
  // Public because the case list below, outside the class, computes an offset from kEnd.
  static constexpr std::int32_t kData = 92 + 2 * 32;
  static constexpr std::int32_t kEnd = kData + 3;

 protected:
  void SetUp() override {
    const OutsideCase& c = GetParam();
    // The table area is full: a new record must move k.txt out of its way.
    Bytes file = BuildArchive({{"k.txt", kData, 3}, {"out.txt", kEnd + c.offsetFromEnd, c.size}}, kEnd);
    PutBytes(file, kData, ToBytes("abc"));
    Put(file);
  }
};

// A third record stretches the table from 156 to 188, across k.txt at 156 to 158, so k.txt has to
// move while the offset and size of out.txt stay as they were, even when they make no sense.
TEST_P(OutsideRecordTest, ANewEntryLeavesTheRecordExactlyAsItWas) {
  const ParsedArchive before = OnDisk();
  archive.Store(ToBytes("new"), "a.txt");
  const ParsedArchive after = OnDisk();
  ASSERT_EQ(after.count, 3);
  const ParsedEntry& out = Entry(after, "out.txt");
  EXPECT_EQ(out.offset, Entry(before, "out.txt").offset);
  EXPECT_EQ(out.size, Entry(before, "out.txt").size);
  EXPECT_EQ(EntryData(after, Entry(after, "k.txt")), ToBytes("abc"));
  EXPECT_EQ(EntryData(after, Entry(after, "a.txt")), ToBytes("new"));
}

// The count stays at two, so k.txt can stay put and the file grows from 159 to 164. The recorded
// size of out.txt must not count as reusable room: at offset 158, "fresh" would overwrite the "c"
// of k.txt.
TEST_P(OutsideRecordTest, ReplacingItAppendsOnlyTheNewData) {
  archive.Store(ToBytes("fresh"), "out.txt");
  const ParsedArchive after = OnDisk();
  EXPECT_EQ(after.file.size(), static_cast<std::size_t>(kEnd) + 5);
  EXPECT_EQ(Entry(after, "out.txt").offset, kEnd);
  EXPECT_EQ(EntryData(after, Entry(after, "out.txt")), ToBytes("fresh"));
  EXPECT_EQ(EntryData(after, Entry(after, "k.txt")), ToBytes("abc"));
}

INSTANTIATE_TEST_SUITE_P(Records, OutsideRecordTest,
                         ::testing::Values(OutsideCase{"PastTheEnd", 1 << 20, 10},
                                           OutsideCase{"NegativeOffset", -(OutsideRecordTest::kEnd + 100), 4},
                                           OutsideCase{"RunningPastTheEnd", -1, 10}),
                         [](const auto& info) { return std::string(info.param.what); });

struct EmptyRecordCase {
  const char* what;
  // Absolute, unlike the offsets in the other case structs: 0 points into the header and -1 before
  // the file.
  std::int32_t offset;
};

class EmptyRecordTest : public ForeignArchiveTest, public ::testing::WithParamInterface<EmptyRecordCase> {};

// A record without bytes is in nobody's way: k.txt ends the file and grows in place.
TEST_P(EmptyRecordTest, TheLastEntryGrowsInPlaceAndTheEmptyRecordStays) {
  constexpr std::int32_t kData = 92 + 2 * 32;
  Bytes file = BuildArchive({{"empty.txt", GetParam().offset, 0}, {"k.txt", kData, 3}}, kData + 3);
  PutBytes(file, kData, ToBytes("abc"));
  Put(file);

  archive.Store(ToBytes("abcde"), "k.txt");

  const Bytes after = ReadAll(Path());
  // Growing in place from 156 ends the file at 161; appending a second copy at 159 would have made
  // it 164.
  EXPECT_EQ(after.size(), static_cast<std::size_t>(kData) + 5);
  // Compares the raw record, not just the parsed fields. Index 0 is right on both sides because
  // empty.txt sorts before k.txt.
  EXPECT_EQ(RecordBytes(after, 0), RecordBytes(file, 0));
  const ParsedArchive parsed = ParseArchive(after);
  EXPECT_EQ(Entry(parsed, "k.txt").offset, kData);
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "k.txt")), ToBytes("abcde"));
}

INSTANTIATE_TEST_SUITE_P(Offsets, EmptyRecordTest,
                         ::testing::Values(EmptyRecordCase{"AtZero", 0}, EmptyRecordCase{"Negative", -1}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ForeignArchiveTest, AnUnsortedTableIsFoundAndWrittenBackSorted) {
  constexpr std::int32_t kData = 92 + 3 * 32;
  Bytes file = BuildArchive({{"c.txt", kData, 1}, {"A.txt", kData + 1, 1}, {"b.txt", kData + 2, 1}}, kData + 3);
  PutBytes(file, kData, ToBytes("cab"));
  Put(file);
  // On disk c.txt comes first, so this shows that opening sorts the entries in memory.
  EXPECT_EQ(archive.Entries[0].NameText(), "A.txt");
  EXPECT_GE(archive.Find("a.TXT"), 0);

  archive.Store(ToBytes("new a"), "a.txt");

  const ParsedArchive parsed = OnDisk();
  EXPECT_EQ(CheckArchive(parsed), "");
  ASSERT_EQ(parsed.count, 3) << "replaced, not added twice";
  // The entry takes the spelling given to Store, replacing "A.txt".
  EXPECT_EQ(parsed.entries[0].name, "a.txt");
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "a.txt")), ToBytes("new a"));
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "b.txt")), ToBytes("b"));
  EXPECT_EQ(EntryData(parsed, Entry(parsed, "c.txt")), ToBytes("c"));
}

// The two names differ only in case, which makes them the same entry. Opening still succeeds; it
// is Store that throws.
TEST_F(ForeignArchiveTest, ATableHoldingANameTwiceRefusesEveryStoreAndIsLeftAlone) {
  constexpr std::int32_t kData = 92 + 2 * 32;
  Bytes file = BuildArchive({{"dup.txt", kData, 1}, {"DUP.TXT", kData + 1, 1}}, kData + 2);
  PutBytes(file, kData, ToBytes("12"));
  Put(file);
  EXPECT_EQ(archive.Entries.size(), 2u) << "still readable";

  // other.txt is not a duplicate itself, yet storing it is refused too, because the fault lies in
  // the table and not in the name being stored.
  for (const char* name : {"dup.txt", "other.txt"}) {
    try {
      archive.Store(ToBytes("x"), name);
      ADD_FAILURE() << name << " was stored";
    } catch (const lod::ELodException& e) {
      // The message has to name the duplicated entry, also when the name being stored was
      // other.txt.
      EXPECT_NE(e.Message().find("\"dup.txt\""), std::string::npos) << e.Message();
    }
  }
  EXPECT_EQ(ReadAll(Path()), file);
  EXPECT_FALSE(std::filesystem::exists(lod::JournalPath(Path())));
}

}  // namespace lod_foreign_table_test
