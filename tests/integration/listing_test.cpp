/*
 * Runs the baleworth-lod command line program as a separate process and checks its exit code and
 * the exact split between standard output and standard error. Archives come from two sources: the
 * fixture's tool stores real inputs, or a table is written byte by byte to hold names with control
 * bytes. Listings are cut into lines and then words, so column widths may change without failing a
 * test. Expected rows come from the bytes on disk, which is why an archive must be complete before
 * it is read and listed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "tool_fixture.h"
#include "tool_location.h"

namespace listing_test {

using namespace testing_support;

// A final line break adds no empty line: "a\nb\n" gives two lines, so tests can count heading,
// entries and summary exactly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs of blanks count as one separator and an empty column leaves no word, so a name containing a
// space would shift the words after it.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class ListingTest : public ToolFixture {
 protected:
  // Relative paths such as "foreign.lod" are resolved from the work folder. Nothing is asserted
  // here, so failing runs can be examined too.
  ProcessResult List(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, WorkFolder());
  }
};

// Heading, one line an entry in table order with the values on disk, and the summary.
struct ListingCase {
  // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  // In the order they are stored, which need not be the order of the table.
  std::vector<std::string> entries;
};

class ListingEntriesTest : public ListingTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingEntriesTest, ShowsEveryEntryAndTheFileSize) {
  Run({"/Silent", "missing.bin"});  // creates the archive empty
  unsigned seed = 1;
  for (const std::string& name : GetParam().entries) {
    // The repeated letter compresses well and random bytes hardly do, so the size columns meet
    // both sorts of data. The seed advances to give each random file its own content.
    Store(PutInput(name, name.ends_with(".txt") ? Bytes(300, 't') : RandomBytes(100, seed++)));
  }
  const ParsedArchive archive = ReadArchive();

  const ProcessResult result = List({"list", Archive()});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  const std::vector<std::string> lines = Lines(result.standardOutput);
  // Stops the test here on a mismatch, since lines[i + 1] below could otherwise read past the end.
  // An empty archive still gives two lines.
  ASSERT_EQ(lines.size(), archive.entries.size() + 2) << result.standardOutput;
  EXPECT_EQ(Words(lines.front()),
            (std::vector<std::string>{"Name", "Type", "Kind", "Size", "Packed", "Offset", "Picture"}));
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ParsedEntry& e = archive.entries[i];
    // Any other extension counts as a palette, so a new case with a further kind needs its own
    // branch.
    const std::string kind = e.name.ends_with(".txt") ? "text" : e.name.ends_with(".def") ? "sprite" : "palette";
    // Six words against seven headings: the Picture column is blank for these entries.
    EXPECT_EQ(Words(lines[i + 1]),
              (std::vector<std::string>{e.name, std::to_string(e.type), kind, std::to_string(e.size),
                                        std::to_string(e.packedSize), std::to_string(e.offset)}));
  }
  const std::size_t n = archive.entries.size();
  EXPECT_EQ(lines.back(),
            std::to_string(n) + (n == 1 ? " entry, " : " entries, ") + std::to_string(archive.file.size()) + " bytes");
}

INSTANTIATE_TEST_SUITE_P(Archives, ListingEntriesTest,
                         ::testing::Values(ListingCase{"Empty", {}}, ListingCase{"OneEntry", {"Only.txt"}},
                                           ListingCase{"ThreeEntriesStoredUnsorted",
                                                       {"zebra.def", "Alpha.txt", "middle.pal"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lowest byte first: 200 becomes C8 00 00 00. The caller must leave four bytes from the position
// on, as nothing is checked.
void PutInt32(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// An archive written by another tool, whose names hold control bytes: one byte of data each,
// after the table area.
Bytes ArchiveWithNames(const std::vector<std::string>& names) {
  // The zero fill ends each name and leaves the packed size, at 28 in each record, at 0.
  Bytes file(kEmptyArchiveBytes + names.size(), 0);
  const std::uint8_t header[] = {'L', 'O', 'D', 0};
  std::copy(std::begin(header), std::end(header), file.begin());
  PutInt32(file, 4, 200);
  PutInt32(file, 8, static_cast<std::int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Records of 32 bytes follow a 92-byte header, so the second starts at 124. The name has 16
    // bytes before the offset field, then come size and type.
    const std::size_t at = 92 + 32 * i;
    std::copy(names[i].begin(), names[i].end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    PutInt32(file, at + 16, static_cast<std::int32_t>(kEmptyArchiveBytes + i));
    PutInt32(file, at + 20, 1);
    PutInt32(file, at + 24, 2);
    file[kEmptyArchiveBytes + i] = 'x';
  }
  return file;
}

TEST_F(ListingTest, ControlBytesInNamesAreShownEscaped) {
  WriteAll(WorkFile("foreign.lod"), ArchiveWithNames({"a\nb.txt", "c\r\x01\x1f.txt", "del\x7f\t.txt"}));

  const ProcessResult result = List({"list", "foreign.lod"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  const std::vector<std::string> lines = Lines(result.standardOutput);
  // A line break printed raw from the first name would make this six lines.
  ASSERT_EQ(lines.size(), 5u) << result.standardOutput;
  const std::string shown[] = {"a\\x0Ab.txt", "c\\x0D\\x01\\x1F.txt", "del\\x7F\\x09.txt"};
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    const std::string offset = std::to_string(kEmptyArchiveBytes + i);
    EXPECT_EQ(Words(lines[i + 1]), (std::vector<std::string>{shown[i], "2", "text", "1", "0", offset}));
  }
  EXPECT_EQ(lines.back(), "3 entries, " + std::to_string(kEmptyArchiveBytes + 3) + " bytes");
}

TEST_F(ListingTest, ANonArchiveIsAFailureOnStandardError) {
  WriteAll(WorkFile("notes.txt"), ToBytes("a text file and not an archive\n"));
  for (const std::string& path : {WorkFile("notes.txt"), WorkFile("missing.lod")}) {
    const ProcessResult result = List({"list", path});
    EXPECT_NE(result.exitCode, 0) << path;
    EXPECT_EQ(result.standardOutput, "") << path;
    EXPECT_NE(result.standardError.find(path), std::string::npos) << result.standardError;
  }
  EXPECT_NE(List({"list", WorkFile("notes.txt")}).standardError.find("is not a LOD archive"), std::string::npos);
}

// One line that names what is wrong and points at the help, on standard error, exit code 2.
TEST_F(ListingTest, WrongArgumentsAreRefusedInOneLine) {
  // The archive exists, so a refusal below is due to the arguments and not to a missing file.
  Run({"/Silent", "missing.bin"});
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"list"},
                                             {"show", Archive()},
                                             {"LIST", Archive()},
                                             {"check", Archive(), "extra"},
                                             {"compact"},
                                             {"add", Archive()},
                                             {"remove", Archive()},
                                             {"--help", "lst"},
                                             // A wait without its seconds, not a whole number of them, or given twice.
                                             {"list", Archive(), "--wait"},
                                             {"list", Archive(), "--wait", "1.5"},
                                             {"list", "--wait", "-1", Archive()},
                                             {"list", "--wait", "1", Archive(), "--wait", "2"},
                                             {"--wait", "1", "list", Archive()}}) {
    const ProcessResult result = List(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardOutput, "");
    // The whole text must match, and the only line break allowed is the last character. The help
    // hint may name a command, as in "baleworth-lod list --help".
    EXPECT_TRUE(std::regex_match(result.standardError,
                                 std::regex("baleworth-lod[ :][^\n]*; see \"baleworth-lod [a-z ]*--help\"\n")))
        << result.standardError;
  }
}

TEST_F(ListingTest, HelpShowsEveryCommandWithAnExample) {
  const ProcessResult result = List({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  for (const std::string command : {"list", "extract", "add", "remove", "check", "compact"}) {
    EXPECT_NE(result.standardOutput.find("       baleworth-lod " + command + " "), std::string::npos) << command;
    // The example must be on one line with its command, so an archive name elsewhere in the help
    // does not count.
    EXPECT_TRUE(
        std::regex_search(result.standardOutput, std::regex(" baleworth-lod " + command + " [^\n]*h3bitmap\\.lod")))
        << command;
  }
  EXPECT_NE(result.standardOutput.find("--wait SECONDS"), std::string::npos);
}

}  // namespace listing_test
