// What a user sees when the tool meets an archive that another tool wrote, or one that a
// store left behind half done.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "archive_builder.h"
#include "archive_reader.h"
#include "tool_fixture.h"
#include "tool_location.h"

namespace foreign_archive_test {

using namespace testing_support;

class ForeignArchiveToolTest : public ToolFixture {};

TEST_F(ForeignArchiveToolTest, ATableHoldingANameTwiceIsReportedAndLeftAlone) {
  constexpr std::int32_t kData = 92 + 2 * 32;
  Bytes file = BuildArchive({{"Tree.def", kData, 1}, {"TREE.DEF", kData + 1, 1}}, kData + 2);
  WriteAll(Archive(), file);
  PutInput("new.txt", ToBytes("new"));

  const ProcessResult result = Run({"/Silent", "new.txt"});

  EXPECT_NE(result.standardError.find("holds the entry \"Tree.def\" more than once"), std::string::npos)
      << result.standardError;
  EXPECT_TRUE(EndsWithAddress(result.standardError));
  EXPECT_EQ(ReadAll(Archive()), file);
}

TEST_F(ForeignArchiveToolTest, AnUnsortedTableGetsTheEntryReplacedNotAddedTwice) {
  constexpr std::int32_t kData = 92 + 2 * 32;
  Bytes file = BuildArchive({{"zz.txt", kData, 2}, {"aa.txt", kData + 2, 2}}, kData + 4);
  PutBytes(file, kData, ToBytes("zzaa"));
  WriteAll(Archive(), file);
  PutInput("ZZ.TXT", ToBytes("new zz"));

  Store("ZZ.TXT");

  const ParsedArchive parsed = ReadArchive();
  EXPECT_EQ(CheckArchive(parsed), "");
  ASSERT_EQ(parsed.count, 2);
  EXPECT_EQ(parsed.entries[1].name, "ZZ.TXT");
  EXPECT_EQ(EntryData(parsed, parsed.entries[1]), ToBytes("new zz"));
  EXPECT_EQ(EntryData(parsed, parsed.entries[0]), ToBytes("aa"));
}

// A complete journal beside the archive: its store did not finish, so the next run (a
// listing too) puts the old bytes back first.
TEST_F(ForeignArchiveToolTest, AListingUndoesAStoreThatDidNotFinish) {
  Store(PutInput("a.txt", ToBytes("first")));
  const Bytes before = ReadAll(Archive());
  // What a killed store leaves: the journal of the old header, and half-written new bytes.
  Bytes journal;
  {
    Bytes header(before.begin(), before.begin() + 12);
    journal = ToBytes("LODJRNL1");
    const auto put = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) journal.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(before.size()));
    put(1);
    put(0);
    put(12);
    journal.insert(journal.end(), header.begin(), header.end());
    const std::uint32_t bodyLength = static_cast<std::uint32_t>(journal.size());
    const auto checksum = static_cast<std::uint32_t>(crc32(0L, journal.data(), static_cast<uInt>(journal.size())));
    put(bodyLength);
    put(checksum);
    for (char c : std::string("DONE")) journal.push_back(static_cast<std::uint8_t>(c));
  }
  WriteAll(Archive() + "-journal", journal);
  Bytes damaged = before;
  damaged[8] = 9;  // a count no table here has
  damaged.resize(damaged.size() + 100, 0xEE);
  WriteAll(Archive(), damaged);

  const ProcessResult listing = RunProcess(BuiltExecutable("baleworth-lod"), {"list", Archive()}, WorkFolder());

  EXPECT_EQ(listing.exitCode, 0) << listing.standardError;
  EXPECT_NE(listing.standardOutput.find("a.txt"), std::string::npos);
  EXPECT_EQ(ReadAll(Archive()), before);
  EXPECT_FALSE(std::filesystem::exists(Archive() + "-journal"));
}

}  // namespace foreign_archive_test
