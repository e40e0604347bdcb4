// Each action holds the archive from its first read to its last write: the companion tool waits
// for an archive that another program holds, and actions that overlap see only each other's
// whole results, so that backups and extracted files hold exactly what the archive held.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rtl/file_stream.h"
#include "tool_fixture.h"

namespace archive_hold_test {

using namespace testing_support;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ArchiveHoldTest : public ToolFixture {
 protected:
  ProcessResult Lod(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  }
  std::string InUse() const { return "The archive \"" + Archive() + "\" is in use by another program"; }
  std::optional<Bytes> Backup(const std::string& name) const {
    const std::string path = Archive() + " Backup/" + name;
    if (!fs::exists(path)) return std::nullopt;
    return ReadAll(path);
  }
  static std::optional<Bytes> Entry(const ParsedArchive& archive, const std::string& name) {
    const ParsedEntry* entry = FindParsed(archive, name);
    if (entry == nullptr) return std::nullopt;
    return EntryData(archive, *entry);
  }
  // A drop fails at once while the archive is held; it is dropped again, as a user would.
  void StoreAgainUntilStored(const std::string& input) const {
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (Run({"/Silent", input}).standardError.empty()) return;
    }
    FAIL() << input << " was never stored";
  }
};

// Another program's compact, running in a loop until the test ends it: it holds the archive
// again and again, and moves the data whenever replacements left unused space.
class CompactLoop {
 public:
  explicit CompactLoop(const std::string& archive, const std::string& folder)
      : thread_([this, archive, folder] {
          while (!stop_) {
            const ProcessResult result = RunProcess(BuiltExecutable("baleworth-lod"), {"compact", archive}, folder);
            if (result.exitCode != 0) failures_.push_back(result.standardError);
            ++runs_;
          }
        }) {}
  ~CompactLoop() { Stop(); }

  // Waits for the run under way; then no compact holds the archive any more.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Runs() const { return runs_; }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> runs_{0};
  std::vector<std::string> failures_;
  std::thread thread_;
};

TEST_F(ArchiveHoldTest, WithWaitZeroEveryCommandFailsAtOnceNamingTheArchive) {
  Store(PutInput("a.txt", ToBytes("alpha")));
  PutInput("b.txt", ToBytes("beta"));
  const Bytes before = ReadAll(Archive());
  const std::vector<std::vector<std::string>> commands = {
      {"list", Archive()},         {"check", Archive()},
      {"compact", Archive()},      {"extract", Archive(), "--into", "out"},
      {"add", Archive(), "b.txt"}, {"remove", Archive(), "a.txt"}};
  {
    const rtl::TFileStream otherProgram(Archive(), rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    for (std::vector<std::string> command : commands) {
      command.insert(command.end(), {"--wait", "0"});
      const Clock::time_point start = Clock::now();
      const ProcessResult result = Lod(command);
      // Below the default wait of 10 s, which would show that it waited, even under Wine.
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(8)) << command[0];
      EXPECT_EQ(result.exitCode, 1) << command[0];
      EXPECT_NE(result.standardError.find(InUse()), std::string::npos) << command[0] << ": " << result.standardError;
    }
  }
  EXPECT_EQ(ReadAll(Archive()), before);
  EXPECT_FALSE(fs::exists(WorkFile("out")) && !fs::is_empty(WorkFile("out")));
}

TEST_F(ArchiveHoldTest, AWaitThatRunsOutSaysHowLongItWaited) {
  Store(PutInput("a.txt", ToBytes("alpha")));
  const rtl::TFileStream otherProgram(Archive(), rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  const ProcessResult result = Lod({"list", "--wait", "1", Archive()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find(InUse() + "; waited 1 s for it"), std::string::npos) << result.standardError;
}

// The drop tool keeps failing at once, as it always has: a user drops the file again.
TEST_F(ArchiveHoldTest, TheDropFailsAtOnceWithTheSharingFailure) {
  Store(PutInput("a.txt", ToBytes("alpha")));
  const Bytes before = ReadAll(Archive());
  ProcessResult result;
  {
    const rtl::TFileStream otherProgram(Archive(), rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    result = Run({"/Silent", PutInput("a.txt", ToBytes("beta"))});
  }
  EXPECT_EQ(result.standardError.rfind("Cannot open file \"", 0), 0u) << result.standardError;
  EXPECT_NE(result.standardError.find("h3bitmap.lod\". "), std::string::npos) << result.standardError;
  EXPECT_EQ(ReadAll(Archive()), before);
  EXPECT_FALSE(fs::exists(Archive() + " Backup"));
}

TEST_F(ArchiveHoldTest, AddWaitsForARunningCompactRatherThanFails) {
  for (int i = 0; i < 6; ++i) Store(PutInput("grow.bin", RandomBytes(500 + 400 * static_cast<std::size_t>(i), i)));
  std::vector<std::pair<std::string, Bytes>> added;
  CompactLoop compact(Archive(), WorkFolder());
  for (int i = 0; i < 8; ++i) {
    added.emplace_back("add" + std::to_string(i) + ".bin",
                       RandomBytes(300 + 50 * static_cast<std::size_t>(i), 100 + i));
    PutInput(added.back().first, added.back().second);
    // Each add also grows an entry, so that the next compact has data to move.
    PutInput("grow.bin", RandomBytes(3000 + 500 * static_cast<std::size_t>(i), 200 + i));
    const ProcessResult result = Lod({"add", Archive(), added.back().first, "grow.bin"});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput.rfind("2 files stored: ", 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find(", 0 failed\n"), std::string::npos) << result.standardOutput;
  }
  compact.Stop();
  EXPECT_GT(compact.Runs(), 0);
  EXPECT_EQ(compact.Failures(), std::vector<std::string>{});
  const ParsedArchive archive = ReadArchive();
  ASSERT_EQ(CheckArchive(archive), "");
  for (const auto& [name, data] : added) EXPECT_EQ(Entry(archive, name), data) << name;
  EXPECT_EQ(Entry(archive, "grow.bin"), RandomBytes(3000 + 500 * 7, 207));
}

// A removal of many entries, a drop replacing one of them and a drop growing another, started
// together while compacts run: whatever their order, and whichever of them got the archive, the
// result is one that they give one after the other. Each backup holds exactly the version that
// was replaced or removed, and no stored version goes without one.
TEST_F(ArchiveHoldTest, DropsAndRemovalsBackUpExactlyWhatTheyReplaceWhileCompactsRun) {
  constexpr int kRounds = 4;
  constexpr int kRemoved = 30;
  const auto version = [](int round, int entry, int which) {
    return RandomBytes(300 + 40 * static_cast<std::size_t>(entry) + 500 * static_cast<std::size_t>(which),
                       static_cast<unsigned>(1000 * round + 10 * entry + which));
  };
  const auto name = [](int round, int entry) {
    return "x" + std::to_string(round) + "_" + std::to_string(entry) + ".bin";
  };
  struct Round {
    bool dropped = false;
    std::string removal;
  };
  std::vector<Round> rounds;
  Store(PutInput("filler.bin", RandomBytes(1000, 76)));
  CompactLoop compact(Archive(), WorkFolder());
  for (int r = 0; r < kRounds; ++r) {
    std::vector<std::string> add = {"add", Archive()};
    for (int i = 0; i < kRemoved; ++i) add.push_back(PutInput(name(r, i), version(r, i, 1)));
    const ProcessResult added = Lod(add);
    ASSERT_EQ(added.exitCode, 0) << added.standardError;
    PutInput(name(r, 0), version(r, 0, 2));
    // Moved to the end, so that its old place is space for the compacts to take.
    PutInput("filler.bin", RandomBytes(5000 + 1000 * static_cast<std::size_t>(r), 77 + r));
    std::vector<std::string> remove = {"remove", Archive(), "--overwrite-backup"};
    for (int i = 0; i < kRemoved; ++i) remove.push_back(name(r, i));
    ChildProcess removal(BuiltExecutable("baleworth-lod"), remove, WorkFolder());
    ChildProcess drop(Tool(), {"/Silent", "/OverwriteBackup", name(r, 0)}, WorkFolder());
    ChildProcess growth(Tool(), {"/Silent", "filler.bin"}, WorkFolder());
    const ProcessResult dropped = drop.Wait();
    growth.Wait();
    const ProcessResult removed = removal.Wait();
    rounds.push_back({dropped.standardError.empty(), removed.standardOutput});
    EXPECT_EQ(removed.exitCode, 0) << removed.standardError;
    if (!rounds.back().dropped) {
      EXPECT_NE(dropped.standardError.find("Cannot open file"), std::string::npos) << dropped.standardError;
    }
  }
  compact.Stop();
  EXPECT_EQ(compact.Failures(), std::vector<std::string>{});
  const ParsedArchive archive = ReadArchive();
  ASSERT_EQ(CheckArchive(archive), "");
  using Outcome = std::pair<std::optional<Bytes>, std::optional<Bytes>>;  // the entry, its backup
  const auto show = [](const Outcome& outcome) {
    return "entry " + (outcome.first ? std::to_string(outcome.first->size()) + " bytes" : std::string("gone")) +
           ", backup " + (outcome.second ? std::to_string(outcome.second->size()) + " bytes" : std::string("none"));
  };
  for (int r = 0; r < kRounds; ++r) {
    const Round& round = rounds[static_cast<std::size_t>(r)];
    EXPECT_EQ(round.removal, std::to_string(kRemoved) + " entries removed, 0 failed\n");
    for (int i = 1; i < kRemoved; ++i) {
      const Outcome outcome{Entry(archive, name(r, i)), Backup(name(r, i))};
      EXPECT_EQ(outcome, Outcome(std::nullopt, version(r, i, 1))) << name(r, i) << ": " << show(outcome);
    }
    const Bytes v1 = version(r, 0, 1);
    const Bytes v2 = version(r, 0, 2);
    // The drop came after the removal, or before it; or it found the archive held and failed.
    const std::vector<Outcome> allowed =
        round.dropped ? std::vector<Outcome>{{v2, v1}, {std::nullopt, v2}} : std::vector<Outcome>{{std::nullopt, v1}};
    const Outcome outcome{Entry(archive, name(r, 0)), Backup(name(r, 0))};
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), outcome), allowed.end())
        << name(r, 0) << (round.dropped ? ", dropped: " : ": ") << show(outcome);
  }
}

// Extracts while compacts move the data and a drop replaces an entry: every file written holds
// an entry's bytes as they were at some moment, and every other entry is reported.
TEST_F(ArchiveHoldTest, ExtractsWhileCompactsRunGiveWholeEntriesOrReportThem) {
  std::map<std::string, std::vector<Bytes>> versions;
  std::vector<std::string> add = {"add", Archive()};
  for (int i = 0; i < 40; ++i) {
    const std::string name = "e" + std::to_string(i) + ".bin";
    versions[name] = {RandomBytes(20000 + 90 * static_cast<std::size_t>(i), 300 + i)};
    add.push_back(PutInput(name, versions[name].back()));
  }
  versions["churn.bin"] = {RandomBytes(100, 400)};
  add.push_back(PutInput("churn.bin", versions["churn.bin"].back()));
  ASSERT_EQ(Lod(add).exitCode, 0);
  CompactLoop compact(Archive(), WorkFolder());
  for (int k = 0; k < 6; ++k) {
    // A longer version moves to the end and leaves its old bytes for the compacts to take.
    const Bytes next = RandomBytes(1000 + 800 * static_cast<std::size_t>(k), 500 + k);
    PutInput("churn.bin", next);
    const std::string out = "out" + std::to_string(k);
    ChildProcess extract(BuiltExecutable("baleworth-lod"), {"extract", Archive(), "--into", out}, WorkFolder());
    ChildProcess drop(Tool(), {"/Silent", "churn.bin"}, WorkFolder());
    if (drop.Wait().standardError.empty()) versions["churn.bin"].push_back(next);
    const ProcessResult result = extract.Wait();
    for (const auto& [name, contents] : versions) {
      const std::string path = WorkFile(out + "/" + name);
      if (!fs::exists(path)) {
        EXPECT_NE(result.standardError.find("baleworth-lod extract: " + name + ": "), std::string::npos) << name;
        continue;
      }
      EXPECT_NE(std::find(contents.begin(), contents.end(), ReadAll(path)), contents.end())
          << name << " in " << out << " holds bytes the entry never had";
    }
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
  }
  compact.Stop();
  EXPECT_EQ(compact.Failures(), std::vector<std::string>{});
}

}  // namespace archive_hold_test
