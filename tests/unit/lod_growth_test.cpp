#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>

#include <zlib.h>

#include "archive_builder.h"
#include "archive_reader.h"
#include "file_bytes.h"
#include "lod/archive/archive_table.h"
#include "lod/archive/lod.h"
#include "lod/archive/store_plan.h"
#include "temp_folder.h"

namespace lod_growth_test {

using namespace testing_support;

void PutInt(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// An archive as other tools write it: the table area holds exactly its records, and the
// first entry's data follows right after it.
Bytes TightArchive(const std::vector<std::pair<std::string, Bytes>>& entries) {
  const std::size_t tableEnd = 92 + entries.size() * 32;
  Bytes file(tableEnd, 0);
  file[0] = 'L', file[1] = 'O', file[2] = 'D';
  PutInt(file, 4, 200);
  PutInt(file, 8, static_cast<std::int32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 92 + i * 32;
    std::copy(entries[i].first.begin(), entries[i].first.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    PutInt(file, at + 16, static_cast<std::int32_t>(file.size()));
    PutInt(file, at + 20, static_cast<std::int32_t>(entries[i].second.size()));
    PutInt(file, at + 24, 1);
    file.insert(file.end(), entries[i].second.begin(), entries[i].second.end());
  }
  return file;
}

void ExpectEntries(const ParsedArchive& parsed, const std::vector<std::pair<std::string, Bytes>>& expected) {
  EXPECT_EQ(CheckArchive(parsed), "");
  EXPECT_EQ(parsed.count, static_cast<std::int32_t>(expected.size()));
  for (const auto& [name, data] : expected) {
    const ParsedEntry* entry = FindParsed(parsed, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(EntryData(parsed, *entry), data) << name;
  }
}

class TightArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entries = {{"a.dat", RandomBytes(40, 1)}, {"b.dat", RandomBytes(70, 2)}, {"c.dat", RandomBytes(10, 3)}};
    archive.FileName = folder.File("tight.lod");
    WriteAll(archive.FileName, TightArchive(entries));
    archive.Open();
  }

  TempFolder folder;
  lod::TLOD archive;
  std::vector<std::pair<std::string, Bytes>> entries;
};

TEST_F(TightArchiveTest, ANewEntryMovesTheDataInTheWayOfTheTable) {
  archive.Store(RandomBytes(25, 4), "new.dat");
  entries.emplace_back("new.dat", RandomBytes(25, 4));
  ExpectEntries(ParseArchiveFile(archive.FileName), entries);
}

TEST_F(TightArchiveTest, ReplacingTheEntryInTheWayPutsItAtTheEnd) {
  // a.dat's bytes sit right after the table; it shrinks, but the table needs its room.
  archive.Store(RandomBytes(5, 5), "zz.dat");
  archive.Store(RandomBytes(30, 6), "b.dat");
  entries[1].second = RandomBytes(30, 6);
  entries.emplace_back("zz.dat", RandomBytes(5, 5));
  ExpectEntries(ParseArchiveFile(archive.FileName), entries);
}

TEST_F(TightArchiveTest, ManyNewEntriesKeepEveryEntryReadable) {
  for (int i = 0; i < 200; ++i) {
    const std::string name = "n" + std::to_string(i) + ".dat";
    archive.Store(RandomBytes(static_cast<std::size_t>(i % 50), static_cast<unsigned>(i + 10)), name);
    entries.emplace_back(name, RandomBytes(static_cast<std::size_t>(i % 50), static_cast<unsigned>(i + 10)));
  }
  ExpectEntries(ParseArchiveFile(archive.FileName), entries);
}

// Stores made together (an object package's three entries) leave the archive byte for byte as
// the same stores one after the other do, also where a later one moves the bytes an earlier
// one placed out of the growing table's way.
struct TogetherCase {
  const char* what;
  Bytes archive;
  std::vector<std::pair<std::string, Bytes>> kept;  // entries the stores leave as they are
  std::size_t defLength = 30;
};

class StoresTogetherTest : public ::testing::TestWithParam<TogetherCase> {};

TEST_P(StoresTogetherTest, LeaveTheBytesOfStoresOneByOne) {
  TempFolder folder;
  const Bytes def = RandomBytes(GetParam().defLength, 7);
  const Bytes mask = Bytes(200, 'm');
  const auto storeAndRead = [&](const std::string& name, bool together) {
    lod::TLOD archive;
    archive.FileName = folder.File(name);
    WriteAll(archive.FileName, GetParam().archive);
    archive.Open();
    const std::vector<lod::StoreRequest> requests = {
        lod::TypedByName(def, "Tree.def"), lod::TypedByName(mask, "Tree.msk"), lod::TypedByName(mask, "Tree.msg")};
    if (together) {
      archive.StoreAll(requests, std::nullopt);
    } else {
      for (const lod::StoreRequest& request : requests) archive.StoreTyped(request.data, request.name, request.type);
    }
    return ReadAll(archive.FileName);
  };
  const Bytes oneByOne = storeAndRead("one-by-one.lod", false);
  EXPECT_EQ(storeAndRead("together.lod", true), oneByOne);
  std::vector<std::pair<std::string, Bytes>> expected = GetParam().kept;
  expected.insert(expected.end(), {{"Tree.def", def}, {"Tree.msk", mask}, {"Tree.msg", mask}});
  ExpectEntries(ParseArchive(oneByOne), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, StoresTogetherTest,
    ::testing::Values(TogetherCase{"Empty", lod::EmptyArchiveBytes(), {}},
                      // Each store's table takes over the bytes that the store before placed.
                      TogetherCase{"HeaderOnly", TightArchive({}), {}},
                      TogetherCase{"Tight",
                                   TightArchive({{"a.dat", RandomBytes(40, 1)},
                                                 {"Tree.msk", RandomBytes(9, 2)},
                                                 {"z.dat", RandomBytes(300, 3)}}),
                                   {{"a.dat", RandomBytes(40, 1)}, {"z.dat", RandomBytes(300, 3)}}},
                      // The table grows over the new definition's bytes, placed where the
                      // old one's were, some of which equal the new records' bytes.
                      TogetherCase{"OverTheBytesReplacedInPlace",
                                   TightArchive({{"Tree.def", Bytes(100, 0)}, {"z.dat", RandomBytes(300, 3)}}),
                                   {{"z.dat", RandomBytes(300, 3)}},
                                   80}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(StorePlanTest, MovesEntriesInTheTableAreaLowestFirstBeforePlacingTheNewOne) {
  std::vector<lod::TLodEntry> table(2);
  table[0].SetName("a");
  table[0].Offset = 92 + 2 * 32 + 10;  // second in the file
  table[0].Size = 5;
  table[1].SetName("b");
  table[1].Offset = 92 + 2 * 32;  // first in the file
  table[1].Size = 10;
  const std::int64_t endOfFile = 92 + 2 * 32 + 15;
  const std::int64_t tableEnd = 92 + 3 * 32;  // past the end of this short file
  const lod::StorePlan plan = lod::PlanStore(table, lod::NewEntry{"c", 1, 3, 3, false}, endOfFile);
  ASSERT_EQ(plan.moves.size(), 2u);
  EXPECT_EQ(plan.moves[0].from, table[1].Offset);  // lowest first
  EXPECT_EQ(plan.moves[0].to, tableEnd);
  EXPECT_EQ(plan.moves[1].from, table[0].Offset);
  EXPECT_EQ(plan.moves[1].to, tableEnd + 10);
  EXPECT_EQ(plan.dataOffset, tableEnd + 15);
  EXPECT_EQ(plan.entries[1].Offset, tableEnd);       // "b"
  EXPECT_EQ(plan.entries[0].Offset, tableEnd + 10);  // "a"
  EXPECT_EQ(plan.entries[2].NameText(), "c");
}

TEST(StorePlanTest, RefusesToGrowPastTwoGibibytes) {
  std::vector<lod::TLodEntry> table(1);
  table[0].SetName("a");
  table[0].Offset = 320092;
  table[0].Size = 10;
  EXPECT_THROW(lod::PlanStore(table, lod::NewEntry{"b", 1, 100, 100, false}, 0x7FFFFFF0), lod::ELodException);
  EXPECT_NO_THROW(lod::PlanStore(table, lod::NewEntry{"b", 1, 15, 15, false}, 0x7FFFFFF0));
}

// Bytes that are not in the file cannot be copied, and a record without bytes needs no
// room: the growing table leaves both records exactly as they were.
TEST(StorePlanTest, LeavesRecordsWithoutBytesInTheFileWhereTheyAre) {
  std::vector<lod::TLodEntry> table(3);
  table[0].SetName("a");
  table[0].Offset = 100;  // inside the grown table, but its bytes run past the end
  table[0].Size = 1000;
  table[1].SetName("b");
  table[1].Offset = 0;
  table[1].Size = 0;
  table[2].SetName("c");
  table[2].Offset = -7;
  table[2].Size = 5;
  const lod::StorePlan plan = lod::PlanStore(table, lod::NewEntry{"d", 1, 1, 1, false}, 500);
  EXPECT_TRUE(plan.moves.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plan.entries[i].Offset, table[i].Offset) << i;
  EXPECT_EQ(plan.dataOffset, 500);
}

// An archive as 9990 stores into a new one leave it: 9990 records in a table area of 10000,
// the data from the area's end in store order (not name order), every tenth entry packed.
struct PreparedArchive {
  Bytes file;
  std::vector<std::pair<std::string, Bytes>> entries;
};

Bytes GrowthEntryData(int i) {
  return ToBytes("entry " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 23), '*'));
}

Bytes Packed(const Bytes& data) {
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  Bytes packed(length);
  if (compress(packed.data(), &length, data.data(), static_cast<uLong>(data.size())) != Z_OK)
    throw std::runtime_error("compress");
  packed.resize(length);
  return packed;
}

PreparedArchive NearlyFullTableArea(int count) {
  std::vector<int> storeOrder(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) storeOrder[static_cast<std::size_t>(i)] = i;
  std::shuffle(storeOrder.begin(), storeOrder.end(), std::mt19937(7));

  std::vector<RawRecord> records(static_cast<std::size_t>(count));  // by name, as the table is sorted
  Bytes data;
  std::int32_t offset = 320092;
  for (int i : storeOrder) {
    const Bytes plain = GrowthEntryData(i);
    const Bytes stored = i % 10 == 0 ? Packed(plain) : plain;
    RawRecord& record = records[static_cast<std::size_t>(i)];
    record = {"e" + std::to_string(i) + ".dat", offset, static_cast<std::int32_t>(plain.size()), 1,
              i % 10 == 0 ? static_cast<std::int32_t>(stored.size()) : 0};
    data.insert(data.end(), stored.begin(), stored.end());
    offset += static_cast<std::int32_t>(stored.size());
  }
  std::sort(records.begin(), records.end(), [](const RawRecord& a, const RawRecord& b) { return a.name < b.name; });

  PreparedArchive prepared{BuildArchive(records, 320092), {}};
  prepared.file.insert(prepared.file.end(), data.begin(), data.end());
  for (int i = 0; i < count; ++i) prepared.entries.emplace_back("e" + std::to_string(i) + ".dat", GrowthEntryData(i));
  return prepared;
}

// The first stores fill the table area; the ones after it make the table grow over the data
// that follows it, which must move out of its way without losing a byte.
TEST(LodGrowthTest, StoresPastTheTableAreaMoveTheDataInTheWayAndKeepEveryEntry) {
  constexpr int kPrepared = 9990;
  constexpr int kNew = 250;
  PreparedArchive prepared = NearlyFullTableArea(kPrepared);
  const ParsedArchive before = ParseArchive(prepared.file);
  ASSERT_EQ(CheckArchive(before), "");
  const ParsedEntry firstInFile =
      *std::min_element(before.entries.begin(), before.entries.end(),
                        [](const ParsedEntry& a, const ParsedEntry& b) { return a.offset < b.offset; });
  ASSERT_EQ(firstInFile.offset, 320092);
  TempFolder folder;
  lod::TLOD archive;
  archive.FileName = folder.File("big.lod");
  WriteAll(archive.FileName, prepared.file);
  archive.Open();

  std::vector<int> newOnes(kNew);
  for (int i = 0; i < kNew; ++i) newOnes[static_cast<std::size_t>(i)] = kPrepared + i;
  std::shuffle(newOnes.begin(), newOnes.end(), std::mt19937(11));
  for (std::size_t n = 0; n < newOnes.size(); ++n) {
    const std::string name = "e" + std::to_string(newOnes[n]) + ".dat";
    archive.Store(GrowthEntryData(newOnes[n]), name);
    prepared.entries.emplace_back(name, GrowthEntryData(newOnes[n]));
    if (n + 1 == 10000 - kPrepared) {
      // The area is full and nothing had to move yet.
      EXPECT_EQ(FindParsed(ParseArchiveFile(archive.FileName), firstInFile.name)->offset, 320092);
    }
    if (n % 25 == 24) {  // a prepared entry replaced by longer data, which cannot stay in place
      const int old = static_cast<int>(n) * 37 % kPrepared;
      Bytes longer = GrowthEntryData(old);
      longer.insert(longer.end(), 40, '+');
      archive.Store(longer, prepared.entries[static_cast<std::size_t>(old)].first);
      prepared.entries[static_cast<std::size_t>(old)].second = longer;
    }
  }

  const ParsedArchive parsed = ParseArchiveFile(archive.FileName);
  ASSERT_EQ(parsed.count, kPrepared + kNew);
  EXPECT_EQ(CheckArchive(parsed), "");  // sorted, and no data left inside the grown table
  EXPECT_GT(FindParsed(parsed, firstInFile.name)->offset, 92 + 32 * (kPrepared + kNew) - 1);
  std::map<std::string, const ParsedEntry*> byName;
  for (const ParsedEntry& entry : parsed.entries) byName[entry.name] = &entry;
  for (const auto& [name, data] : prepared.entries) {
    ASSERT_EQ(byName.count(name), 1u) << name;
    ASSERT_EQ(EntryData(parsed, *byName[name]), data) << name;
  }
}

}  // namespace lod_growth_test

namespace lod_growth_test {

// A stream that claims to be huge: a LOD header, then nothing but its claimed size.
class ClaimedSizeStream : public rtl::TStream {
 public:
  ClaimedSizeStream(std::int32_t count, std::int64_t size) : size_(size) {
    header_ = Bytes{'L', 'O', 'D', 0, 200, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
      header_.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i)));
  }
  std::int32_t Read(void* buffer, std::int32_t count) override {
    if (position_ >= static_cast<std::int64_t>(header_.size())) {
      readPastHeader = true;
      return 0;
    }
    const auto n = std::min<std::int64_t>(count, static_cast<std::int64_t>(header_.size()) - position_);
    std::copy_n(header_.begin() + position_, n, static_cast<std::uint8_t*>(buffer));
    position_ += n;
    return static_cast<std::int32_t>(n);
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override {
    position_ = origin == rtl::SeekOrigin::End       ? size_ + offset
                : origin == rtl::SeekOrigin::Current ? position_ + offset
                                                     : offset;
    return position_;
  }
  bool readPastHeader = false;

 private:
  Bytes header_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

TEST(ArchiveTableTest, RefusesATableBeyondTwoGibibytesBeforeReadingIt) {
  ClaimedSizeStream stream(0x05000000, std::int64_t{3} << 30);  // 2.5 GiB of records in a 3 GiB file
  EXPECT_THROW(lod::ReadArchiveTable(stream, "huge.lod"), rtl::EReadError);
  EXPECT_FALSE(stream.readPastHeader);
}

}  // namespace lod_growth_test
