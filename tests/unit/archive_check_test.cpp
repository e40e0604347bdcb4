// The archive check: every fault found, each as its own kind, and none in a sound archive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "archive_builder.h"
#include "bmp_file_builder.h"
#include "file_bytes.h"
#include "lod/archive/journal.h"
#include "lod/archive/lod.h"
#include "lod/diagnosis/archive_check.h"
#include "object_package_builder.h"
#include "picture_bytes.h"
#include "temp_folder.h"

namespace archive_check_test {

using namespace testing_support;
using lod::ArchiveProblem;

// The 92 bytes of the header and 10000 records of 32 bytes: 92 + 320000 = 320092.
constexpr std::int32_t kData = 320092;  // where stored data begins in an archive with the usual table area

// Writes the low byte first, so 10 becomes 0A 00 00 00. The cast to unsigned lets a negative value
// shift as plain bits: -1 becomes four FF bytes. The file must already reach to at + 4, as nothing
// grows it.
void PutInt(Bytes& file, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// The records, with each given content placed at its record's offset.
Bytes ArchiveWith(const std::vector<RawRecord>& records, const std::vector<Bytes>& contents, std::size_t fileSize) {
  // Contents pair with records by index. There may be fewer contents than records, and cases about
  // the table alone pass none, but there must not be more.
  Bytes file = BuildArchive(records, fileSize);
  for (std::size_t i = 0; i < contents.size(); ++i)
    PutBytes(file, static_cast<std::size_t>(records[i].offset), contents[i]);
  return file;
}

// These four constants are initialised in the order written, and each later one is computed from
// the bytes above it, so the order must stay.
const Bytes kText = ToBytes("Some words that zlib can shrink, words words words words words.");
const Bytes kPacked = ZlibStream(kText);
const auto kTextSize = static_cast<std::int32_t>(kText.size());
const auto kPackedSize = static_cast<std::int32_t>(kPacked.size());

// The sizes in the record are given apart from the stored bytes, so that a case can make them
// disagree. The file ends right after the stored bytes: a packed size one larger than they are
// already reaches one byte past the end.
Bytes PackedEntry(const std::string& name, std::int32_t size, std::int32_t packedSize, const Bytes& stored) {
  return ArchiveWith({{name, kData, size, 2, packedSize}}, {stored}, kData + stored.size());
}

// Works on its own copy of the file. The cases patch the signature at 0 and the record count at 8.
Bytes WithHeaderField(Bytes file, std::size_t at, std::int32_t value) {
  PutInt(file, at, value);
  return file;
}

// The closing 0 is the packed size, which marks the five bytes as stored raw.
Bytes OneRawEntry() { return ArchiveWith({{"a.txt", kData, 5, 2, 0}}, {ToBytes("hello")}, kData + 5); }

// A sound record under a name that cannot become a file name.
Bytes RawEntryNamed(const std::string& name) {
  return ArchiveWith({{name, kData, 5, 1, 0}}, {ToBytes("hello")}, kData + 5);
}

// A table grown past the usual area: its data must begin after all Count records.
Bytes GrownTable(std::int32_t firstOffset) {
  // 10001 records end at 92 + 10001 * 32 = 320124, so data at 320092 lies in the last record of
  // the table. Only the first entry holds a byte. The five padded digits keep the names in sorted
  // order, e00000 to e10000.
  std::vector<RawRecord> records;
  for (int i = 0; i < 10001; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "e%05d", i);
    records.push_back({name, firstOffset + i, i == 0 ? 1 : 0, 1, 0});
  }
  // The empty records point inside the file too, where an empty record must.
  return BuildArchive(records, static_cast<std::size_t>(firstOffset) + 10001);
}

// Each archive is built when its case runs: made at start-up, they would cost every process of
// the test program their megabytes.
struct DamageCase {
  const char* name;
  // A plain function pointer, so the lambdas in kDamage must capture nothing.
  Bytes (*archive)();
  ArchiveProblem kind;
  // True puts a journal beside the archive before the check.
  bool journal = false;
};

// GoogleTest finds this by argument lookup and shows the case's name in its messages in place of
// the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// Flipping all eight bits makes the byte differ whatever it was. The index must lie inside the
// bytes.
Bytes Damaged(const Bytes& bytes, std::size_t at) {
  Bytes copy = bytes;
  copy[at] ^= 0xFF;
  return copy;
}

// Each row breaks one thing and keeps the rest sound, since the test accepts findings of the row's
// kind only. TablePastEnd, for one, claims 10 records in a file of 400 bytes, while the table
// would end at 92 + 320 = 412. StreamCutShort leaves the whole stream in the file and takes four
// bytes off the recorded size, so the stream loses its checksum without reaching past the end.
const std::vector<DamageCase> kDamage{
    {"WrongSignature", [] { return WithHeaderField(OneRawEntry(), 0, 0x584F4C); }, ArchiveProblem::NotLodSignature},
    {"ShorterThanHeader", [] { return Bytes(50, 0); }, ArchiveProblem::HeaderDoesNotFit},
    {"NegativeCount", [] { return WithHeaderField(OneRawEntry(), 8, -1); }, ArchiveProblem::HeaderDoesNotFit},
    {"TablePastEnd", [] { return WithHeaderField(BuildArchive({}, 400), 8, 10); }, ArchiveProblem::HeaderDoesNotFit},
    {"HugeCount", [] { return WithHeaderField(BuildArchive({}, 400), 8, 0x7FFFFFFF); },
     ArchiveProblem::HeaderDoesNotFit},
    {"Unsorted",
     [] {
       // Both contents are in place and apart, so the order of the names is the one fault.
       return ArchiveWith({{"b.txt", kData, 1, 2, 0}, {"a.txt", kData + 1, 1, 2, 0}}, {ToBytes("b"), ToBytes("a")},
                          kData + 2);
     },
     ArchiveProblem::TableOutOfOrder},
    {"NameTwiceInOtherCase",
     [] {
       // Without regard to case the names are equal, which must count as a double name and not
       // also as a wrong order.
       return ArchiveWith({{"a.txt", kData, 1, 2, 0}, {"A.TXT", kData + 1, 1, 2, 0}}, {ToBytes("a"), ToBytes("A")},
                          kData + 2);
     },
     ArchiveProblem::NameTwice},
    {"NameWithoutZero",
     [] {
       // Sixteen characters fill the name field and leave no room for the closing zero.
       return ArchiveWith({{"sixteen_letters!", kData, 1, 1, 0}}, {ToBytes("x")}, kData + 1);
     },
     ArchiveProblem::UnterminatedName},
    {"PastEnd",
     [] {
       // The record covers 320092 to 320192, but the file ends at 320142.
       return ArchiveWith({{"a.txt", kData, 100, 2, 0}}, {}, kData + 50);
     },
     ArchiveProblem::BytesOutsideFile},
    {"PackedPastEnd", [] { return PackedEntry("a.txt", kTextSize, kPackedSize + 1, kPacked); },
     ArchiveProblem::BytesOutsideFile},
    {"EmptyPastEnd",
     [] {
       // Even a record without bytes must point inside the file: this one points at 320102, and
       // the file ends at 320097.
       return ArchiveWith({{"a.txt", kData + 10, 0, 2, 0}}, {}, kData + 5);
     },
     ArchiveProblem::BytesOutsideFile},
    {"NameWithSlash", [] { return RawEntryNamed("../up.txt"); }, ArchiveProblem::NotPlainFileName},
    {"NameWithBackslash", [] { return RawEntryNamed("..\\up.txt"); }, ArchiveProblem::NotPlainFileName},
    {"NameWithColon", [] { return RawEntryNamed("c:up.txt"); }, ArchiveProblem::NotPlainFileName},
    {"NameWithControlByte", [] { return RawEntryNamed("a\x7F.txt"); }, ArchiveProblem::NotPlainFileName},
    {"NameDotDot", [] { return RawEntryNamed(".."); }, ArchiveProblem::NotPlainFileName},
    {"NameEmpty", [] { return RawEntryNamed(""); }, ArchiveProblem::NotPlainFileName},
    {"NameEndingInDot", [] { return RawEntryNamed("a.txt."); }, ArchiveProblem::NotPlainFileName},
    {"NameEndingInSpace", [] { return RawEntryNamed(".. "); }, ArchiveProblem::NotPlainFileName},
    {"NegativeOffset",
     [] {
       return ArchiveWith({{"a.txt", -4, 1, 2, 0}}, {}, kData);
     },
     ArchiveProblem::BytesOutsideFile},
    {"NegativeLength",
     [] {
       return ArchiveWith({{"a.txt", kData, -1, 2, 0}}, {}, kData);
     },
     ArchiveProblem::BytesOutsideFile},
    {"InTableArea",
     [] {
       // With one record the table ends at 92 + 32 = 124, so bytes 100 to 105 lie inside the part
       // in use and not merely in the spare room after it.
       return ArchiveWith({{"a.txt", 100, 5, 2, 0}}, {ToBytes("hello")}, kData);
     },
     ArchiveProblem::BytesInTableArea},
    {"InGrownTableArea", [] { return GrownTable(kData); }, ArchiveProblem::BytesInTableArea},
    {"Overlapping",
     [] {
       // 320092..320102 and 320097..320107 share five bytes; the file reaches to the end of the
       // second, so nothing lies outside it.
       return ArchiveWith({{"a.txt", kData, 10, 2, 0}, {"b.txt", kData + 5, 10, 2, 0}}, {}, kData + 15);
     },
     ArchiveProblem::BytesOverlap},
    {"SameBytes",
     [] {
       return ArchiveWith({{"a.txt", kData, 10, 2, 0}, {"b.txt", kData, 10, 2, 0}}, {}, kData + 10);
     },
     ArchiveProblem::BytesOverlap},
    {"InflatesShorter", [] { return PackedEntry("a.txt", kTextSize + 1, kPackedSize, kPacked); },
     ArchiveProblem::WrongInflatedSize},
    {"InflatesLonger", [] { return PackedEntry("a.txt", kTextSize - 1, kPackedSize, kPacked); },
     ArchiveProblem::WrongInflatedSize},
    {"HugeSize", [] { return PackedEntry("a.pcx", 0x7FFFFFFF, kPackedSize, kPacked); },
     ArchiveProblem::WrongInflatedSize},
    {"NegativeSize", [] { return PackedEntry("a.txt", -1, kPackedSize, kPacked); }, ArchiveProblem::WrongInflatedSize},
    {"DamagedStream", [] { return PackedEntry("a.txt", kTextSize, kPackedSize, Damaged(kPacked, 0)); },
     ArchiveProblem::WrongInflatedSize},
    {"WrongChecksum", [] { return PackedEntry("a.txt", kTextSize, kPackedSize, Damaged(kPacked, kPacked.size() - 1)); },
     ArchiveProblem::WrongInflatedSize},
    {"StreamCutShort", [] { return PackedEntry("a.txt", kTextSize, kPackedSize - 4, kPacked); },
     ArchiveProblem::WrongInflatedSize},
    {"BytesAfterStream",
     [] {
       // The packed size takes in the three extra bytes. The stream before them is whole and
       // inflates to the right size, so only the leftover is at fault.
       return PackedEntry("a.txt", kTextSize, kPackedSize + 3, Concat({kPacked, {1, 2, 3}}));
     },
     ArchiveProblem::BytesAfterStream},
    {"RawPictureNotARecord",
     [] {
       // The capitals show that the extension is matched in either case. Five bytes cannot even
       // hold the 12-byte header of a picture record.
       return ArchiveWith({{"a.PCX", kData, 5, 16, 0}}, {ToBytes("hello")}, kData + 5);
     },
     ArchiveProblem::NotPictureRecord},
    {"PackedPictureNotARecord", [] { return PackedEntry("a.pcx", kTextSize, kPackedSize, kPacked); },
     ArchiveProblem::NotPictureRecord},
    {"JournalBeside", [] { return OneRawEntry(); }, ArchiveProblem::JournalLeft, true},
};

// GoogleTest makes a new fixture for each test, and with it a new folder, so a journal written for
// one case cannot show up in another.
class ArchiveCheckTest : public ::testing::Test {
 protected:
  std::vector<lod::ArchiveFinding> Check(const Bytes& archive, bool journal = false) const {
    WriteAll(Path(), archive);
    // The journal has to be there before the check runs, and its name comes from the library's own
    // rule.
    if (journal) WriteAll(lod::JournalPath(Path()), ToBytes("unfinished"));
    return lod::CheckArchive(Path());
  }
  std::string Path() const { return folder.File("checked.lod"); }

  TempFolder folder;
};

class DamagedArchiveTest : public ArchiveCheckTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchiveTest, IsFoundAsItsOwnKindOnly) {
  const DamageCase& c = GetParam();
  const std::vector<lod::ArchiveFinding> findings = Check(c.archive(), c.journal);
  // Without this an archive with no findings would pass, as the loop would have nothing to
  // compare. Several findings are fine if they share the kind.
  ASSERT_FALSE(findings.empty());
  for (const lod::ArchiveFinding& finding : findings) {
    EXPECT_EQ(finding.kind, c.kind) << finding.text;
    EXPECT_FALSE(finding.text.empty());
  }
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedArchiveTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveCheckTest, AnArchiveTheToolWroteIsSound) {
  lod::TLOD archive;
  archive.FileName = Path();
  archive.CreateEmpty();
  archive.Store(ToBytes("short"), "a.txt");
  archive.Store(Bytes(5000, 'z'), "packed.bin");
  archive.StoreTyped(EightBitRecord(7, 3), "View.pcx", 16);
  archive.StoreTyped(TwentyFourBitRecord(2, 2), "sky.PCX", 17);
  archive.Store(Bytes{}, "empty");
  // Names the first entry in other letter case, with content longer than its five bytes, so the
  // check also sees an archive in which an entry was replaced.
  archive.Store(ToBytes("a longer text that takes the place of the short one"), "A.TXT");
  EXPECT_TRUE(lod::CheckArchive(Path()).empty());
}

// Other tools leave less room after the table than 10000 records: the data may follow the
// records in use at once.
TEST_F(ArchiveCheckTest, ASmallTableAreaIsSound) {
  // The data starts at 92 + 64 = 156, right behind the second record, and the two contents fill
  // the file up to 164.
  const std::int32_t dataStart = 92 + 2 * 32;
  EXPECT_TRUE(Check(ArchiveWith({{"a.txt", dataStart, 5, 2, 0}, {"b.txt", dataStart + 5, 3, 2, 0}},
                                {ToBytes("hello"), ToBytes("bye")}, dataStart + 8))
                  .empty());
}

// Zero-length records hold no bytes, so they share none, wherever they point.
TEST_F(ArchiveCheckTest, EmptyRecordsOverlapNothing) {
  // One empty record points at the first byte of b.txt and the other into the middle of its four
  // bytes.
  const Bytes file =
      ArchiveWith({{"a.txt", kData, 0, 2, 0}, {"b.txt", kData, 4, 2, 0}, {"c.txt", kData + 2, 0, 2, 0}}, {}, kData + 4);
  EXPECT_TRUE(Check(file).empty());
}

// b.txt covers 320092..320192, and three later entries start inside it; each overlap is reported
// under the entry that starts later. d.txt lies past the end at 320242. The control byte in the
// third name makes it no plain file name. That entry is a picture by its extension, yet the
// expected list holds no picture finding for it beside its overlap.
TEST_F(ArchiveCheckTest, EveryProblemIsReportedWithItsEntry) {
  const Bytes file = ArchiveWith({{"b.txt", kData, 100, 2, 0},
                                  {"a.txt", kData + 60, 10, 2, 0},
                                  {"c\tpcx.pcx", kData + 10, 5, 16, 0},
                                  {"d.txt", kData + 200, 10, 2, 0},
                                  {"sixteen_letters!", kData + 20, 1, 1, 0}},
                                 {}, kData + 150);
  const std::vector<lod::ArchiveFinding> findings = Check(file, true);
  std::vector<std::pair<ArchiveProblem, std::string>> found;
  // A finding about the archive as a whole, like the journal's, names no entry.
  for (const lod::ArchiveFinding& f : findings) found.emplace_back(f.kind, f.entry.value_or("(archive)"));
  // Sorting frees the test from the order in which the check reports. Pairs sort by kind first, so
  // the expected list must follow the order of the ArchiveProblem enumerators, then that of the
  // names.
  std::sort(found.begin(), found.end());
  const std::vector<std::pair<ArchiveProblem, std::string>> expected{
      {ArchiveProblem::TableOutOfOrder, "a.txt"},
      {ArchiveProblem::UnterminatedName, "sixteen_letters!"},
      {ArchiveProblem::NotPlainFileName, "c\tpcx.pcx"},
      {ArchiveProblem::BytesOutsideFile, "d.txt"},
      {ArchiveProblem::BytesOverlap, "a.txt"},
      {ArchiveProblem::BytesOverlap, "c\tpcx.pcx"},
      {ArchiveProblem::BytesOverlap, "sixteen_letters!"},
      {ArchiveProblem::JournalLeft, "(archive)"},
  };
  EXPECT_EQ(found, expected);
  // The pairs above leave out the wording, so one text is checked in full. Its second number is
  // the end, one past the last byte: 320092 + 200 + 10 = 320302.
  const auto past = std::find_if(findings.begin(), findings.end(),
                                 [](const auto& f) { return f.kind == ArchiveProblem::BytesOutsideFile; });
  ASSERT_NE(past, findings.end());
  EXPECT_EQ(past->text, "its bytes 320292..320302 lie past the end of the file (320242 bytes)");
}

// The check must only read: an unfinished journal is reported but neither applied nor deleted.
TEST_F(ArchiveCheckTest, TheArchiveAndItsJournalStayAsTheyWere) {
  const Bytes archive = ArchiveWith({{"a.txt", kData, 5, 2, 0}}, {ToBytes("hello")}, kData + 5);
  Check(archive, true);
  EXPECT_EQ(ReadAll(Path()), archive);
  EXPECT_EQ(ReadAll(lod::JournalPath(Path())), ToBytes("unfinished"));
}

}  // namespace archive_check_test
