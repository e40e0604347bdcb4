// The rollback journal: a store that fails part way is undone at once, one that is killed is
// undone by the next run, and a journal that never became complete is thrown away unused.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder.h"
#include "archive_reader.h"
#include "file_bytes.h"
#include "lod/archive/archive_update.h"
#include "lod/archive/compaction.h"
#include "lod/archive/journal.h"
#include "lod/archive/lod.h"
#include "rtl/file_stream.h"
#include "temp_folder.h"

namespace journal_test {

using namespace testing_support;

// A store's journal, and an object import's, which also carries the list file's old length.
lod::Journal SampleJournal(bool withAppend) {
  lod::Journal journal{1000, {{0, Bytes{'L', 'O', 'D', 0}}, {92, RandomBytes(40, 3)}, {900, Bytes{7}}}, std::nullopt};
  if (withAppend) journal.appended = lod::AppendedFile{"Tarnvale\\Objects\\Baleworth.txt", true, 4102, 10114};
  return journal;
}

class JournalFormatTest : public ::testing::TestWithParam<bool> {};

TEST_P(JournalFormatTest, ACompleteJournalReadsBackAsWritten) {
  const lod::Journal written = SampleJournal(GetParam());
  const std::optional<lod::Journal> decoded = lod::DecodeJournal(lod::EncodeJournal(written));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->oldSize, 1000);
  ASSERT_EQ(decoded->regions.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(decoded->regions[i].offset, written.regions[i].offset);
    EXPECT_EQ(decoded->regions[i].bytes, written.regions[i].bytes);
  }
  ASSERT_EQ(decoded->appended.has_value(), GetParam());
  if (GetParam()) {
    EXPECT_EQ(decoded->appended->path, written.appended->path);
    EXPECT_TRUE(decoded->appended->existed);
    EXPECT_EQ(decoded->appended->oldLength, 4102);
    EXPECT_EQ(decoded->appended->newLength, 10114);
  }
}

// However far the write of a journal got, and whatever byte was damaged, it is never used.
TEST_P(JournalFormatTest, EveryCutOrDamagedJournalIsRefused) {
  const Bytes whole = lod::EncodeJournal(SampleJournal(GetParam()));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(lod::DecodeJournal(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))))
        << "cut at " << length;
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    Bytes damaged = whole;
    damaged[at] ^= 0x20;
    EXPECT_FALSE(lod::DecodeJournal(damaged)) << "damaged at " << at;
  }
}

// A journal may come with the archive from anywhere: the file it would cut back must lie below
// the archive's folder.
TEST(JournalPathTest, AJournalNamingAFileOutsideTheArchivesFolderIsRefused) {
  for (const char* path : {"..\\h3bitmap.lod", "Objects/../../x.txt", "/etc/passwd", "\\x.txt", "C:\\x.txt",
                           "Objects\\\\x.txt", "Objects\\", ".\\x.txt", "", "x\ny.txt"}) {
    lod::Journal journal = SampleJournal(true);
    journal.appended->path = path;
    EXPECT_FALSE(lod::DecodeJournal(lod::EncodeJournal(journal))) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalFormatTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithAnAppend" : "OfAStore"; });

// A file stream whose writes start failing at a chosen write: only that one (a full disk that
// frees up again), or that one and every later one, the restore's too (as good as a kill).
class FailingStream : public rtl::TFileStream {
 public:
  FailingStream(const std::string& path, int failAt, bool keepsFailing)
      : TFileStream(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive), failAt_(failAt), keepsFailing_(keepsFailing) {}

  std::int32_t Write(const void* buffer, std::int32_t count) override {
    const int index = writes_++;
    if (Fails(index)) return count / 2;  // part of the bytes reach the file
    return TFileStream::Write(buffer, count / 2) +
           TFileStream::Write(static_cast<const char*>(buffer) + count / 2, count - count / 2);
  }
  void SetSize(std::int64_t size) override {
    if (keepsFailing_ && writes_ > failAt_) rtl::RaiseWriteError();
    TFileStream::SetSize(size);
  }
  int Writes() const { return writes_; }

 private:
  bool Fails(int index) const { return index == failAt_ || (keepsFailing_ && index > failAt_); }

  int failAt_;
  bool keepsFailing_;
  int writes_ = 0;
};

class ArchiveUpdateTest : public ::testing::Test {
 protected:
  ArchiveUpdateTest() {
    archive.FileName = Path();
    archive.CreateEmpty();
    archive.Store(RandomBytes(60, 1), "a.dat");
    archive.Store(RandomBytes(30, 2), "b.dat");
    before = ReadAll(Path());
    Bytes header(before.begin(), before.begin() + 12);
    header[8] = 3;
    // What a store writes: new data at the end, data over an entry in place, and a header and
    // table that change.
    writes = {{static_cast<std::int64_t>(before.size()), RandomBytes(50, 3)},
              {320092, RandomBytes(60, 4)},
              {0, header},
              {92 + 64, RandomBytes(32, 5)}};
  }

  std::string Path() const { return folder.File("h3bitmap.lod"); }
  bool JournalExists() const { return std::filesystem::exists(lod::JournalPath(Path())); }
  void OpenAsTheNextRunDoes() const {
    lod::TLOD next;
    next.FileName = Path();
    next.Open();
  }

  std::vector<lod::Patch> Patches() const {
    std::vector<lod::Patch> patches;
    for (const auto& [offset, bytes] : writes) patches.push_back(lod::Patch{offset, bytes});
    return patches;
  }
  Bytes After() const {
    Bytes after = before;
    for (const lod::Patch& patch : Patches()) {
      after.resize(std::max(after.size(), static_cast<std::size_t>(patch.offset) + patch.bytes.size()));
      std::copy(patch.bytes.begin(), patch.bytes.end(), after.begin() + patch.offset);
    }
    return after;
  }
  // Returns the number of writes the update made.
  int Update(int failAt, bool keepsFailing, std::optional<std::int64_t> newSize = std::nullopt) {
    FailingStream file(Path(), failAt, keepsFailing);
    try {
      lod::UpdateArchive(file, Path(), Patches(), newSize);
    } catch (const rtl::EWriteError&) {
    }
    return file.Writes();
  }

  TempFolder folder;
  lod::TLOD archive;
  Bytes before;
  std::vector<std::pair<std::int64_t, Bytes>> writes;
};

TEST_F(ArchiveUpdateTest, AnUpdateThatSucceedsLeavesTheNewBytesAndNoJournal) {
  Update(-1, false);
  EXPECT_EQ(ReadAll(Path()), After());
  EXPECT_FALSE(JournalExists());
}

TEST_F(ArchiveUpdateTest, AWriteThatFailsAnywhereIsUndoneAtOnce) {
  const int writes = Update(-1, false);
  ASSERT_GE(writes, 4);
  for (int failAt = 0; failAt < writes; ++failAt) {
    WriteAll(Path(), before);
    Update(failAt, false);
    EXPECT_EQ(ReadAll(Path()), before) << "failed at write " << failAt;
    EXPECT_FALSE(JournalExists()) << "failed at write " << failAt;
  }
}

TEST_F(ArchiveUpdateTest, AnUpdateCutShortAnywhereIsUndoneByTheNextRead) {
  const int writes = Update(-1, false);
  for (int failAt = 0; failAt < writes; ++failAt) {
    WriteAll(Path(), before);
    Update(failAt, true);
    ASSERT_TRUE(JournalExists()) << "cut at write " << failAt;
    lod::TLOD next;
    next.FileName = Path();
    next.Open();
    EXPECT_EQ(ReadAll(Path()), before) << "cut at write " << failAt;
    EXPECT_FALSE(JournalExists());
    EXPECT_EQ(next.Header.Count, 2);
  }
}

TEST_F(ArchiveUpdateTest, AStoreAfterAnUpdateCutShortStartsFromTheOldArchive) {
  Update(2, true);
  ASSERT_TRUE(JournalExists());
  archive.Store(RandomBytes(10, 6), "c.dat");
  const ParsedArchive parsed = ParseArchiveFile(Path());
  EXPECT_EQ(CheckArchive(parsed), "");
  ASSERT_EQ(parsed.count, 3);
  EXPECT_EQ(EntryData(parsed, *FindParsed(parsed, "a.dat")), RandomBytes(60, 1));
  EXPECT_EQ(EntryData(parsed, *FindParsed(parsed, "b.dat")), RandomBytes(30, 2));
  EXPECT_FALSE(JournalExists());
}

// A rewrite that leaves the archive shorter (a compaction) cuts it as its last step.
TEST_F(ArchiveUpdateTest, AShorteningUpdateIsAllOrNothingToo) {
  writes = {{320092, RandomBytes(70, 7)}, {0, Bytes(before.begin(), before.begin() + 12)}};
  const std::int64_t newSize = 320092 + 70;
  Bytes after = After();
  after.resize(static_cast<std::size_t>(newSize));
  const int total = Update(-1, false, newSize);
  ASSERT_EQ(ReadAll(Path()), after);
  for (int failAt = 0; failAt <= total; ++failAt) {
    for (const bool keepsFailing : {false, true}) {
      WriteAll(Path(), before);
      Update(failAt, keepsFailing, newSize);
      lod::TLOD next;
      next.FileName = Path();
      next.Open();
      const Bytes now = ReadAll(Path());
      EXPECT_TRUE(now == before || (failAt == total && now == after)) << "failed at write " << failAt;
      EXPECT_FALSE(JournalExists());
    }
  }
}

// A patch is journalled and written only where it changes the file: changes fewer than 32
// equal bytes apart are one region, and bytes past the old end are always new.
struct ChangedRunCase {
  const char* what;
  std::int64_t fromOldEnd;  // where the patch starts, counted back from the old end (0: at 92)
  std::size_t length;
  std::vector<std::size_t> changed;                       // positions in the patch
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // expected regions: position, length
  int writes;                                             // expected, the new bytes past the old end included
};

class ChangedRunTest : public ArchiveUpdateTest, public ::testing::WithParamInterface<ChangedRunCase> {};

TEST_P(ChangedRunTest, OnlyTheChangedRunsAreJournalledAndWritten) {
  const ChangedRunCase& c = GetParam();
  const std::int64_t offset = c.fromOldEnd != 0 ? static_cast<std::int64_t>(before.size()) - c.fromOldEnd : 92;
  Bytes patch(c.length, 0);
  for (std::size_t i = 0; i < c.length && offset + static_cast<std::int64_t>(i) < std::ssize(before); ++i) {
    patch[i] = before[static_cast<std::size_t>(offset) + i];
  }
  for (const std::size_t at : c.changed) patch[at] ^= 0xFF;
  writes = {{offset, patch}};

  Update(0, true);
  if (c.runs.empty()) {
    EXPECT_FALSE(JournalExists());
  } else {
    const std::optional<lod::Journal> journal = lod::DecodeJournal(ReadAll(lod::JournalPath(Path())));
    ASSERT_TRUE(journal.has_value());
    ASSERT_EQ(journal->regions.size(), c.runs.size());
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      const auto [at, length] = c.runs[i];
      const auto from = before.begin() + offset + static_cast<std::ptrdiff_t>(at);
      EXPECT_EQ(journal->regions[i].offset, offset + static_cast<std::int64_t>(at)) << "region " << i;
      EXPECT_EQ(journal->regions[i].bytes, Bytes(from, from + static_cast<std::ptrdiff_t>(length))) << "region " << i;
    }
  }
  OpenAsTheNextRunDoes();
  ASSERT_EQ(ReadAll(Path()), before);
  EXPECT_EQ(Update(-1, false), c.writes);
  EXPECT_EQ(ReadAll(Path()), After());
}

INSTANTIATE_TEST_SUITE_P(
    Patches, ChangedRunTest,
    ::testing::Values(ChangedRunCase{"ThatChangeNothingAreNoRegion", 0, 250000, {}, {}, 0},
                      ChangedRunCase{"Changed20BytesApartAreOneRegion", 0, 250000, {8, 28}, {{8, 21}}, 1},
                      ChangedRunCase{
                          "Changed200KBApartAreTwoRegions", 0, 250000, {8, 28, 200008}, {{8, 21}, {200008, 1}}, 2},
                      ChangedRunCase{"ChangedNearTheOldEndJoinTheNewBytes", 40, 60, {20}, {{20, 20}}, 1},
                      ChangedRunCase{"ChangedFarFromTheOldEndLeaveItAlone", 100, 120, {20}, {{20, 1}}, 2}),
    [](const auto& info) { return std::string(info.param.what); });

// The patches are written in order, so where two cover the same bytes the later one's stand,
// even where they are the bytes the file held before the update.
TEST_F(ArchiveUpdateTest, ALaterPatchCoversAnEarlierOne) {
  const auto old = before.begin() + 320092 + 10;
  writes = {{320092, RandomBytes(60, 4)}, {320092 + 10, Bytes(old, old + 30)}, {0, RandomBytes(12, 5)}};
  const int total = Update(-1, false);
  EXPECT_EQ(ReadAll(Path()), After());
  for (int failAt = 0; failAt < total; ++failAt) {
    WriteAll(Path(), before);
    Update(failAt, true);
    OpenAsTheNextRunDoes();
    EXPECT_EQ(ReadAll(Path()), before) << "cut at write " << failAt;
  }
}

// The object list beside the archive, which an import appends to under the archive's journal:
// there before, or made by the update.
struct AppendCase {
  const char* what;
  std::optional<std::string> listBefore;
};

class AppendingUpdateTest : public ArchiveUpdateTest, public ::testing::WithParamInterface<AppendCase> {
 protected:
  static constexpr const char* kLine = "Tree\t1 2\t0\r\n";

  // The list as the journal names it, relative to the archive's folder, and where it lies.
  static constexpr const char* kListInFolder = "Objects\\Baleworth.txt";
  std::string List() const { return folder.File("Objects/Baleworth.txt"); }
  void PutListBefore() const {
    std::filesystem::remove_all(folder.File("Objects"));
    if (GetParam().listBefore) {
      std::filesystem::create_directories(folder.File("Objects"));
      WriteAll(List(), *GetParam().listBefore);
    }
  }
  std::optional<std::string> ListNow() const {
    if (!std::filesystem::exists(List())) return std::nullopt;
    const Bytes bytes = ReadAll(List());
    return std::string(bytes.begin(), bytes.end());
  }
  std::string ListAfter() const { return GetParam().listBefore.value_or("Header\r\n") + kLine; }
  lod::FileAppend Append() const { return {kListInFolder, kLine, std::string("Header\r\n") + kLine}; }
  int UpdateAppending(int failAt, bool keepsFailing) {
    FailingStream file(Path(), failAt, keepsFailing);
    const lod::FileAppend append = Append();
    try {
      lod::UpdateArchive(file, Path(), Patches(), std::nullopt, &append);
    } catch (const rtl::EWriteError&) {
    }
    return file.Writes();
  }
};

TEST_P(AppendingUpdateTest, TheTextIsThereExactlyWhenTheArchivesNewBytesAre) {
  PutListBefore();
  const int writes = UpdateAppending(-1, false);
  EXPECT_EQ(ReadAll(Path()), After());
  EXPECT_EQ(ListNow(), ListAfter());
  EXPECT_FALSE(JournalExists());
  for (int failAt = 0; failAt < writes; ++failAt) {
    for (const bool keepsFailing : {false, true}) {
      WriteAll(Path(), before);
      PutListBefore();
      UpdateAppending(failAt, keepsFailing);
      EXPECT_EQ(JournalExists(), keepsFailing) << "failed at write " << failAt;
      OpenAsTheNextRunDoes();
      EXPECT_EQ(ReadAll(Path()), before) << "failed at write " << failAt << (keepsFailing ? " for good" : "");
      EXPECT_EQ(ListNow(), GetParam().listBefore) << "failed at write " << failAt << (keepsFailing ? " for good" : "");
      EXPECT_FALSE(JournalExists());
    }
  }
}

// A run killed after the text was written, before its journal went: the next run takes back
// the text with the archive's bytes, but never what others added to the file since.
TEST_P(AppendingUpdateTest, AJournalLeftBehindTakesTheTextBackWithTheArchive) {
  const std::int64_t oldLength = GetParam().listBefore ? static_cast<std::int64_t>(GetParam().listBefore->size()) : 0;
  const lod::Journal left{static_cast<std::int64_t>(before.size()),
                          {{0, before}},
                          lod::AppendedFile{kListInFolder, GetParam().listBefore.has_value(), oldLength,
                                            static_cast<std::int64_t>(ListAfter().size())}};
  const struct {
    const char* what;
    std::string listLeft;
    std::optional<std::string> listAfterwards;
  } cases[] = {{"the whole text", ListAfter(), GetParam().listBefore},
               {"part of the text", ListAfter().substr(0, ListAfter().size() - 3),
                GetParam().listBefore ? GetParam().listBefore : ListAfter().substr(0, ListAfter().size() - 3)},
               {"more written since", ListAfter() + "Bush\r\n", ListAfter() + "Bush\r\n"}};
  for (const auto& c : cases) {
    WriteAll(Path(), After());
    PutListBefore();
    std::filesystem::create_directories(folder.File("Objects"));
    WriteAll(List(), c.listLeft);
    WriteAll(lod::JournalPath(Path()), lod::EncodeJournal(left));
    OpenAsTheNextRunDoes();
    EXPECT_EQ(ReadAll(Path()), before) << c.what;
    EXPECT_EQ(ListNow(), c.listAfterwards) << c.what;
    EXPECT_FALSE(JournalExists()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, AppendingUpdateTest,
                         ::testing::Values(AppendCase{"ThatIsThere", "Header\r\nRock\t3\t1\r\n"},
                                           AppendCase{"ThatIsNotThereYet", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.what); });

struct LeftJournalCase {
  const char* what;
  Bytes journal;
};

class LeftJournalTest : public ArchiveUpdateTest, public ::testing::WithParamInterface<LeftJournalCase> {};

// A journal that is incomplete, or that cannot belong to this archive, was never acted on.
TEST_P(LeftJournalTest, IsRemovedWithoutTouchingTheArchive) {
  WriteAll(lod::JournalPath(Path()), GetParam().journal);
  lod::TLOD next;
  next.FileName = Path();
  next.Open();
  EXPECT_EQ(ReadAll(Path()), before);
  EXPECT_FALSE(JournalExists());
}

Bytes CutShort(Bytes bytes) {
  bytes.resize(bytes.size() - 1);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, LeftJournalTest,
    ::testing::Values(LeftJournalCase{"Empty", {}},
                      LeftJournalCase{"CutShort", CutShort(lod::EncodeJournal(lod::Journal{
                                                      320182, {{0, Bytes(12, 0)}}, std::nullopt}))},
                      LeftJournalCase{"OfALongerArchive",
                                      lod::EncodeJournal(lod::Journal{400000, {{0, Bytes(12, 0)}}, std::nullopt})}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ArchiveUpdateTest, ANewArchiveDropsTheJournalOfOneThatWasDeleted) {
  Update(2, true);
  std::filesystem::remove(Path());
  lod::TLOD fresh;
  fresh.FileName = Path();
  fresh.CreateEmpty();
  EXPECT_FALSE(JournalExists());
  fresh.Open();
  EXPECT_EQ(ReadAll(Path()).size(), 320092u);
}

// A compaction copies entries a piece of 1 MiB at a time, and where one moves to can hold
// another's old bytes that are still to be copied: those come back from the journal. Here
// the data lies in the reverse of the table's order, with unused space between.
TEST_F(ArchiveUpdateTest, ACompactionThatFailsOrIsCutAnywhereLeavesTheOldArchive) {
  const Bytes big = RandomBytes(1100000, 8);
  const Bytes small = RandomBytes(3000, 9);
  before = BuildArchive({{"a.bin", 320092 + 5000 + 3000 + 7, 1100000}, {"b.bin", 320092 + 5000, 3000}},
                        320092 + 5000 + 3000 + 7 + 1100000);
  PutBytes(before, 320092 + 5000, small);
  PutBytes(before, 320092 + 5000 + 3000 + 7, big);
  const auto compact = [&](int failAt, bool keepsFailing) {
    WriteAll(Path(), before);
    FailingStream file(Path(), failAt, keepsFailing);
    try {
      lod::CompactArchive(file, Path());
    } catch (const rtl::EWriteError&) {
    }
    return file.Writes();
  };
  const int total = compact(-1, false);
  const ParsedArchive after = ParseArchiveFile(Path());
  EXPECT_EQ(CheckArchive(after), "");
  EXPECT_EQ(after.file.size(), 320092u + 1100000 + 3000);
  EXPECT_EQ(EntryData(after, after.entries[0]), big);
  EXPECT_EQ(EntryData(after, after.entries[1]), small);
  EXPECT_FALSE(JournalExists());
  ASSERT_GE(total, 3);
  for (int failAt = 0; failAt < total; ++failAt) {
    compact(failAt, false);
    EXPECT_EQ(ReadAll(Path()), before) << "failed at write " << failAt;
    EXPECT_FALSE(JournalExists()) << "failed at write " << failAt;
    compact(failAt, true);
    ASSERT_TRUE(JournalExists()) << "cut at write " << failAt;
    lod::TLOD next;
    next.FileName = Path();
    next.Open();
    EXPECT_EQ(ReadAll(Path()), before) << "cut at write " << failAt;
    EXPECT_FALSE(JournalExists()) << "cut at write " << failAt;
  }
}

}  // namespace journal_test
