// baleworth-lod check: reports what is wrong with an archive and never changes it.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder.h"
#include "lod/archive/journal.h"
#include "tool_fixture.h"

namespace check_command_test {

using namespace testing_support;
namespace fs = std::filesystem;

// Runs the check command as a separate process on archives that are sound, damaged, accompanied by
// a journal, or absent, and compares its output and exit code. The codes expected are 0 for no
// problems, 1 for problems found or an archive that cannot be read, and 2 for a wrong command
// line. Archives come either from the tool's own stores or from bytes laid out by hand. Where a
// test must show that nothing was written, it reads the files before and after.
class CheckCommandTest : public ToolFixture {
 protected:
  ProcessResult Check() const {
    return RunProcess(BuiltExecutable("baleworth-lod"), {"check", Archive()}, WorkFolder());
  }
  // The fixture may be a path that climbs out of the BMP folder, as the PCX one does. The target
  // must not exist yet, or copy_file throws.
  void PutFixture(const std::string& fixture, const std::string& name) const {
    fs::copy_file(std::string(BALEWORTH_BMP_FIXTURES) + "/" + fixture, WorkFile(name));
  }
};

TEST_F(CheckCommandTest, AnArchiveTheToolWroteIsSound) {
  Store(PutInput("notes.txt", Bytes(3000, 'n')));
  // Has to be read before the second notes.txt replaces this record, since it is the number of
  // bytes that will be left unused.
  const std::int32_t firstNotes = ReadArchive().entries.at(0).packedSize;
  PutFixture("magick_v3_8bit.bmp", "tree.bmp");
  Store("tree.bmp");
  PutFixture("../pcx/magick_256colour.pcx", "sea.pcx");
  Store("sea.pcx");
  // Random bytes hardly compress, so 4000 of them cannot fit where 3000 equal letters were packed.
  Store(PutInput("notes.txt", RandomBytes(4000)));  // moves to the end, leaving its old bytes unused
  // Four stores give three entries, because the second notes.txt replaces the first.
  ASSERT_EQ(ReadArchive().entries.size(), 3u);

  const ProcessResult result = Check();
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  // What the first notes left is what compact would take back.
  EXPECT_EQ(result.standardOutput, "no problems found\ncompact would save " + std::to_string(firstNotes) + " bytes\n");
  EXPECT_EQ(result.standardError, "");
}

TEST_F(CheckCommandTest, ADamagedArchiveGetsALinePerProblem) {
  // The first entry ends at 320092 + 100 = 320192, 50 bytes past the file's 320142. The second
  // lies inside the file, at 320100 to 320110, but has a control byte in its name and 10 bytes
  // that form no picture record.
  Bytes file = BuildArchive({{"a.txt", 320092, 100, 2, 0}, {"b\x01.pcx", 320100, 10, 16, 0}}, 320142);
  WriteAll(Archive(), file);
  const ProcessResult result = Check();
  EXPECT_EQ(result.exitCode, 1);
  // Only the start is compared, as the reason after the last colon is left open.
  EXPECT_EQ(result.standardOutput.rfind(
                "entry \"b\\x01.pcx\": its name is not a plain file name (it holds a control byte), so it can be "
                "neither extracted nor backed up\n"
                "entry \"a.txt\": its bytes 320092..320192 lie past the end of the file (320142 bytes)\n"
                "entry \"b\\x01.pcx\": its data is not a valid picture record: ",
                0),
            0u)
      << result.standardOutput;
  // The total shows that no further problem is listed after the three expected.
  EXPECT_TRUE(result.standardOutput.ends_with("\n3 problems found\n")) << result.standardOutput;
  EXPECT_EQ(ReadAll(Archive()), file);
}

// Another run's store may be under way: the check must neither undo it nor take its journal.
TEST_F(CheckCommandTest, AJournalIsReportedAndLeftAsItIs) {
  Store(PutInput("notes.txt", ToBytes("some notes")));
  const Bytes archive = ReadAll(Archive());
  lod::Journal journal;
  // The journal deliberately disagrees with the archive: a size one byte smaller, and 32 zero
  // bytes for the first record at offset 92. Acting on it would show in the byte comparison at the
  // end.
  journal.oldSize = static_cast<std::int64_t>(archive.size()) - 1;
  journal.regions.push_back(lod::SavedRegion{92, Bytes(32, 0)});
  const Bytes journalBytes = lod::EncodeJournal(journal);
  const std::string journalPath = lod::JournalPath(Archive());
  WriteAll(journalPath, journalBytes);

  const ProcessResult result = Check();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "archive: the journal \"" + journalPath +
                                       "\" lies beside it: a store did not finish, and the next store or listing "
                                       "will undo it\n1 problem found\n");
  EXPECT_EQ(ReadAll(Archive()), archive);
  EXPECT_EQ(ReadAll(journalPath), journalBytes);
}

TEST_F(CheckCommandTest, WrongArgumentsAreRefusedAndAMissingArchiveFails) {
  // One line lacks the archive and the other has an operand too many.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"check"}, {"check", Archive(), "more"}}) {
    const ProcessResult result = RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.standardError.find("; see \"baleworth-lod check --help\"\n"), std::string::npos);
  }
  // No store has run in this test, so the archive's path names no file.
  const ProcessResult missing = Check();
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.standardOutput, "");
  EXPECT_NE(missing.standardError.find("baleworth-lod check: "), std::string::npos);
}

}  // namespace check_command_test
