// Entries whose records or bytes are damaged: extract refuses each one that check reports,
// writes what can be read of it only when asked, and never makes more of it than the file
// holds, whatever its Size field claims.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "archive_builder.h"
#include "bmp_file_builder.h"
#include "object_package_builder.h"
#include "tool_fixture.h"

namespace damaged_entry_test {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr std::int32_t kDataStart = 200;

const Bytes kText = ToBytes(
    "Tarnvale's mill turns by day and by night; the miller counts his sacks, and the river counts "
    "nothing at all. Tarnvale's mill turns by day and by night, and nobody counts the miller.");
const Bytes kPacked = ZlibStream(kText);
const auto kTextSize = static_cast<std::int32_t>(kText.size());
const auto kPackedSize = static_cast<std::int32_t>(kPacked.size());

Bytes Flipped(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x55;
  return bytes;
}

// One record at the start of the data with the given stored bytes, in a file of `fileSize`
// bytes (at least the end of the bytes).
Bytes OneRecord(const RawRecord& record, const Bytes& stored, std::size_t fileSize) {
  Bytes file = BuildArchive({record}, std::max(fileSize, kDataStart + stored.size()));
  if (!stored.empty()) PutBytes(file, static_cast<std::size_t>(record.offset), stored);
  file.resize(fileSize);
  return file;
}

Bytes Prefix(const Bytes& bytes, std::size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

struct DamagedEntry {
  const char* name;
  std::string entry;
  std::function<Bytes()> archive;
  Bytes salvage;  // what --damaged writes
};

void PrintTo(const DamagedEntry& c, std::ostream* out) { *out << c.name; }

const std::vector<DamagedEntry> kDamaged{
    {"ChecksumFlipped", "mill.txt",
     [] {
       return OneRecord({"mill.txt", kDataStart, kTextSize, 2, kPackedSize}, Flipped(kPacked, kPacked.size() - 1),
                        kDataStart + kPacked.size());
     },
     kText},
    {"SizeLargerThanStream", "mill.txt",
     [] {
       return OneRecord({"mill.txt", kDataStart, kTextSize + 100, 2, kPackedSize}, kPacked,
                        kDataStart + kPacked.size());
     },
     kText},
    {"SizeSmallerThanStream", "mill.txt",
     [] {
       return OneRecord({"mill.txt", kDataStart, kTextSize - 10, 2, kPackedSize}, kPacked, kDataStart + kPacked.size());
     },
     Prefix(kText, kText.size() - 10)},
    {"BytesAfterStream", "mill.txt",
     [] {
       return OneRecord({"mill.txt", kDataStart, kTextSize, 2, kPackedSize + 3}, Concat({kPacked, {1, 2, 3}}),
                        kDataStart + kPacked.size() + 3);
     },
     kText},
    {"RawPastEnd", "mill.txt",
     [] {
       return OneRecord({"mill.txt", kDataStart, kTextSize, 2, 0}, kText, kDataStart + 40);
     },
     Prefix(kText, 40)},
    {"RawPicturePastEnd", "View.pcx",
     [] {
       return OneRecord({"View.pcx", kDataStart, kTextSize, 16, 0}, kText, kDataStart + 20);
     },
     Prefix(kText, 20)},
    // 189 bytes whose one record claims 2 GiB: once 2 GiB of zeros, 21 s and 2.1 GB of memory.
    {"HugeRawSize", "big.bin",
     [] {
       return OneRecord({"big.bin", 124, 0x7FFFFFFF, 1, 0}, Prefix(kText, 65), 189);
     },
     Prefix(kText, 65)},
    {"EmptyPastEnd",
     "empty.txt",
     [] {
       return OneRecord({"empty.txt", 5000, 0, 2, 0}, {}, kDataStart + 10);
     },
     {}},
};

class DamagedEntryTest : public ToolFixture, public testing::WithParamInterface<DamagedEntry> {
 protected:
  ProcessResult Lod(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin() + 1, Archive());
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  }
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    return names;
  }
};

TEST_P(DamagedEntryTest, IsReportedByCheckAndRefusedByExtractUnlessSalvaged) {
  const DamagedEntry& c = GetParam();
  const Bytes archive = c.archive();
  WriteAll(Archive(), archive);
  const std::string named = "baleworth-lod extract: " + c.entry + ": The entry is damaged: ";

  const ProcessResult check = Lod({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.standardOutput.find("entry \"" + c.entry + "\": "), std::string::npos) << check.standardOutput;

  const ProcessResult refused = Lod({"extract", "--into", "out"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.standardError.rfind(named, 0), 0u) << refused.standardError;
  EXPECT_NE(refused.standardError.find("; it was not extracted\n"), std::string::npos) << refused.standardError;
  EXPECT_EQ(refused.standardOutput, "0 entries extracted, 1 failed\n");
  EXPECT_EQ(FilesIn(WorkFile("out")), std::vector<std::string>{}) << "no file is left for a damaged entry";

  const ProcessResult salvaged = Lod({"extract", "--into", "salvage", "--damaged"});
  EXPECT_EQ(salvaged.exitCode, 1) << "what was salvaged is still damaged";
  EXPECT_EQ(salvaged.standardError.rfind(named, 0), 0u) << salvaged.standardError;
  EXPECT_NE(salvaged.standardError.find("; what could be read was written to "), std::string::npos)
      << salvaged.standardError;
  EXPECT_EQ(FilesIn(WorkFile("salvage")), std::vector<std::string>{c.entry});
  EXPECT_EQ(ReadAll(WorkFile("salvage/" + c.entry)), c.salvage);

  EXPECT_EQ(ReadAll(Archive()), archive);
}

INSTANTIATE_TEST_SUITE_P(Entries, DamagedEntryTest, testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte flipped inside the deflate data rather than its checksum: what zlib makes of the rest
// is not foreseeable, but it is never passed off as the entry.
TEST_F(DamagedEntryTest, AFlippedByteInsideTheStreamIsNeverWrittenAsSound) {
  WriteAll(Archive(), OneRecord({"mill.txt", kDataStart, kTextSize, 2, kPackedSize}, Flipped(kPacked, 18),
                                kDataStart + kPacked.size()));
  const ProcessResult refused = Lod({"extract", "--into", "out"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(FilesIn(WorkFile("out")), std::vector<std::string>{});
  EXPECT_EQ(Lod({"check"}).exitCode, 1);
}

}  // namespace damaged_entry_test
