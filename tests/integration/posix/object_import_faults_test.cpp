// An object import that fails or is killed part way, by a file-size limit as a full disk stops
// it, leaves its three entries and the object list file as they were: the failed run takes
// its writes back, and the next run undoes what a killed one left. POSIX only: the limit is
// the shell's ulimit.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../tool_fixture.h"
#include "archive_builder.h"
#include "lod/archive/journal.h"
#include "object_package_builder.h"

namespace object_import_faults_test {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr std::size_t kLimitBlocks = 8;  // of 512 bytes: files end at 4096 bytes

struct FaultCase {
  const char* what;
  std::size_t maskSize;                 // random bytes, which stay unpacked
  std::optional<std::size_t> listSize;  // the list file before, if there is one
  std::size_t lineSize;
};

struct Ending {
  const char* what;
  bool killed;
};

class ObjectImportFaultsTest : public ToolFixture, public ::testing::WithParamInterface<std::tuple<FaultCase, Ending>> {
 protected:
  fs::path ObjectList() const { return folder_.Path() / "Tarnvale" / "Objects" / "Baleworth.txt"; }
  std::optional<Bytes> ListNow() const {
    if (!fs::exists(ObjectList())) return std::nullopt;
    return ReadAll(ObjectList().string());
  }
  // Ignoring the limit's signal makes the write fail instead; an ignored signal stays ignored
  // in the program the shell becomes.
  ProcessResult RunLimited(bool killed) const {
    const std::string script = std::string(killed ? "" : "trap '' XFSZ && ") + "ulimit -f " +
                               std::to_string(kLimitBlocks) + " && exec \"$0\" /Silent Tree.obj";
    return RunProcess("/bin/sh", {"-c", script, Tool()}, WorkFolder());
  }
};

TEST_P(ObjectImportFaultsTest, LeavesTheEntriesAndTheListAsTheyWere) {
  const auto& [fault, ending] = GetParam();
  // A header without entries, so that the entries' bytes land below the limit until the case
  // makes them pass it.
  WriteAll(Archive(), BuildArchive({}, 92));
  if (fault.listSize) {
    fs::create_directories(ObjectList().parent_path());
    WriteAll(ObjectList().string(), RandomBytes(*fault.listSize, 1));
  }
  const Bytes archiveBefore = ReadAll(Archive());
  const std::optional<Bytes> listBefore = ListNow();
  const std::string line(fault.lineSize, 'L');
  PutInput("Tree.obj", ObjectPackage("Tree", ToBytes("\x43\0\0\0 sprite"), RandomBytes(fault.maskSize, 2), line));

  const ProcessResult result = RunLimited(ending.killed);
  if (!ending.killed) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
    EXPECT_FALSE(fs::exists(lod::JournalPath(Archive())));
  } else {
    // Killed once its journal was written, which the next run acts on.
    EXPECT_TRUE(fs::exists(lod::JournalPath(Archive())));
  }
  // The next run, here a listing, finds the archive as it was.
  const ProcessResult listing = RunProcess(BuiltExecutable("baleworth-lod"), {"list", Archive()}, WorkFolder());
  EXPECT_EQ(listing.exitCode, 0) << listing.standardError;
  EXPECT_EQ(ReadAll(Archive()), archiveBefore);
  EXPECT_EQ(ListNow(), listBefore);
  EXPECT_FALSE(fs::exists(lod::JournalPath(Archive())));

  // And the same import without the limit stores everything.
  Store("Tree.obj");
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(archive.count, 3);
  const std::string header = "Object String\tPos\tRandom\r\n1\r\n";
  Bytes listAfter = listBefore.value_or(ToBytes(header));
  // The line starts on a line of its own.
  if (listAfter.back() != '\n') listAfter.insert(listAfter.end(), {'\r', '\n'});
  listAfter.insert(listAfter.end(), line.begin(), line.end());
  EXPECT_EQ(ListNow(), listAfter);
}

INSTANTIATE_TEST_SUITE_P(Imports, ObjectImportFaultsTest,
                         ::testing::Combine(::testing::Values(FaultCase{"InTheSecondStore", 4200, std::nullopt, 20},
                                                              FaultCase{"InTheThirdStore", 2500, 100, 20},
                                                              FaultCase{"DuringTheListLine", 100, 3000, 2000},
                                                              FaultCase{"DuringANewListFile", 100, std::nullopt, 5000}),
                                            ::testing::Values(Ending{"Failing", false}, Ending{"Killed", true})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).what) + std::get<1>(info.param).what;
                         });

class ObjectListLinkTest : public ToolFixture {
 protected:
  fs::path ObjectList() const { return folder_.Path() / "Tarnvale" / "Objects" / "Baleworth.txt"; }
};

// The list file is never written through a symbolic link: one at its place, dangling or not,
// is refused with a message that names it, nothing is stored, and its target is untouched.
TEST_F(ObjectListLinkTest, ALinkAtTheListsPlaceIsRefusedAndNothingIsStored) {
  const fs::path target = folder_.Path() / "elsewhere.txt";
  fs::create_directories(ObjectList().parent_path());
  fs::create_symlink(target, ObjectList());
  PutInput("Tree.obj", ObjectPackage("Tree", ToBytes("\x43\0\0\0 sprite"), Bytes(40, 7), "Tree line"));
  for (const bool dangling : {true, false}) {
    if (!dangling) WriteAll(target.string(), ToBytes("not the list"));
    const ProcessResult result = Run({"/Silent", "Tree.obj"});
    EXPECT_EQ(result.standardError.rfind("Cannot write file \"", 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find("Tarnvale\\Objects\\Baleworth.txt\". "), std::string::npos)
        << result.standardError;
    EXPECT_NE(result.standardError.find("symbolic link"), std::string::npos) << result.standardError;
    EXPECT_EQ(ReadArchive().count, 0);
    EXPECT_TRUE(fs::is_symlink(ObjectList()));
    if (dangling) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(ReadAll(target.string()), ToBytes("not the list"));
    }
  }
}

}  // namespace object_import_faults_test
