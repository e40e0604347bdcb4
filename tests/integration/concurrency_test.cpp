/*
 * Starts several copies of the tool on one archive without waiting between them, then checks that
 * the archive is sound and holds what the successful runs stored. RunTogether writes all inputs,
 * starts all processes and only then collects their results. The exit code is expected to be 0
 * either way, so an empty standard error is what marks a run as stored. Those outcomes go to
 * ExpectStored, which compares names and bytes with the archive as read after the round. One test
 * keeps its archive across rounds, the other deletes it before each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "tool_fixture.h"

namespace concurrency_test {

using namespace testing_support;

constexpr int kRuns = 8;

// Runs that overlap keep out of each other: a run either stores its entry or reports that
// the archive is in use, and no run loses an entry another has stored.
class ConcurrencyTest : public ToolFixture {
 protected:
  struct Outcome {
    std::string name;
    Bytes data;
    ProcessResult result;
  };

  // Starts every run before waiting for any, so that they really overlap.
  std::vector<Outcome> RunTogether(int round) {
    std::vector<Outcome> outcomes;
    for (int i = 0; i < kRuns; ++i) {
      // Round and index make the name unique, as in r2e3.bin, so no run replaces another's entry
      // and each one can be looked up later.
      const std::string name = "r" + std::to_string(round) + "e" + std::to_string(i) + ".bin";
      // Sizes grow from 100 bytes for the first run to 359 for the eighth, so mixed-up entries
      // would differ in length as well.
      outcomes.push_back({name, RandomBytes(100 + 37 * i, 1000 * round + i), {}});
      PutInput(name, outcomes.back().data);
    }
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (const Outcome& o : outcomes) {
      children.push_back(
          std::make_unique<ChildProcess>(Tool(), std::vector<std::string>{"/Silent", o.name}, WorkFolder()));
    }
    // Children were started in the order of the outcomes, so the same index pairs a result with
    // its input.
    for (int i = 0; i < kRuns; ++i) outcomes[i].result = children[i]->Wait();
    return outcomes;
  }

  // rfind with position 0 is a test for the prefix. The archive is sought by file name alone, so
  // the folder shown in the message does not matter.
  bool IsSharingFailure(const std::string& text) const {
    const std::string archiveName = std::filesystem::path(Archive()).filename().string();
    return text.rfind("Cannot open file \"", 0) == 0 && text.find(archiveName) != std::string::npos &&
           EndsWithAddress(text);
  }

  // Every run that succeeded finds its entry intact, now and after later rounds.
  void ExpectStored(const ParsedArchive& archive, const std::vector<Outcome>& stored) const {
    for (const Outcome& o : stored) {
      const ParsedEntry* entry = FindParsed(archive, o.name);
      ASSERT_NE(entry, nullptr) << o.name << " was reported stored but is missing";
      EXPECT_EQ(EntryData(archive, *entry), o.data) << o.name;
    }
  }
};

TEST_F(ConcurrencyTest, RunsOnAnExistingArchiveStoreOrReportSharing) {
  Store(PutInput("first.txt", ToBytes("the run that creates the archive")));
  // Kept across rounds, so entries from early rounds are checked again after each later one.
  std::vector<Outcome> stored;
  for (int round = 0; round < 5; ++round) {
    for (Outcome& o : RunTogether(round)) {
      EXPECT_EQ(o.result.exitCode, 0);
      EXPECT_EQ(o.result.standardOutput, "");
      if (o.result.standardError.empty()) {
        stored.push_back(std::move(o));
      } else {
        EXPECT_TRUE(IsSharingFailure(o.result.standardError)) << o.name << ": " << o.result.standardError;
        EXPECT_EQ(FindParsed(ReadArchive(), o.name), nullptr) << o.name << " failed yet was stored";
      }
    }
    const ParsedArchive archive = ReadArchive();
    ASSERT_EQ(CheckArchive(archive), "") << "round " << round;
    ExpectStored(archive, stored);
    EXPECT_NE(FindParsed(archive, "first.txt"), nullptr);
  }
  // Without this the test would also pass if every run had reported a sharing failure.
  EXPECT_FALSE(stored.empty()) << "no run ever got the archive";
}

TEST_F(ConcurrencyTest, RunsThatAllFindNoArchiveCreateItOnce) {
  for (int round = 0; round < 5; ++round) {
    std::filesystem::remove(Archive());
    // Begins anew each round, because the entries of earlier rounds went with the deleted archive.
    std::vector<Outcome> stored;
    for (Outcome& o : RunTogether(round)) {
      EXPECT_EQ(o.result.exitCode, 0);
      if (o.result.standardError.empty()) {
        stored.push_back(std::move(o));
      } else {
        EXPECT_TRUE(IsSharingFailure(o.result.standardError)) << o.name << ": " << o.result.standardError;
      }
    }
    const ParsedArchive archive = ReadArchive();
    ASSERT_EQ(CheckArchive(archive), "") << "round " << round;
    ExpectStored(archive, stored);
  }
}

}  // namespace concurrency_test
