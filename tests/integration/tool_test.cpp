/*
 * Runs the installed tool as a separate process and judges it from outside, by its two output
 * streams and the bytes of the archive it leaves. Failures are read from standard error, because
 * the exit code is 0 even then. Every test has a fresh folder, so no archive exists until a run
 * creates one or the test puts a file in its place. Where a test needs earlier entries, it stores
 * them through the tool first, and the result is then parsed by the test's own archive reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "archive_reader.h"
#include "file_bytes.h"
#include "process.h"
#include "temp_folder.h"
#include "tool_fixture.h"
#include "tool_location.h"

namespace tool_test {

using namespace testing_support;
namespace fs = std::filesystem;

// A switch alone counts as no input. This run works in the tool's own folder instead of a separate
// one, and still no archive may appear there.
TEST(ToolHelpTest, NoArgumentsShowsTheReadMeAndCreatesNoArchive) {
  TempFolder folder;
  const std::string tool = InstallTool(folder, "h3bitmap");
  const ProcessResult result = RunProcess(tool, {"/Silent"}, folder.Path().string());
  const Bytes readMe = ReadAll(folder.File("ReadMe.txt"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, std::string(readMe.begin(), readMe.end()) + "\r\n");
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(std::filesystem::exists(folder.File("h3bitmap.lod")));
}

// The parentheses choose the constructor that takes a count and a value; braces would ask for a
// list of bytes.
Bytes Repeated(std::size_t count, char c) { return Bytes(count, static_cast<std::uint8_t>(c)); }

// The prefix is taken by value, so it can be extended and returned without changing the caller's
// bytes.
Bytes WithPrefix(Bytes prefix, const Bytes& rest) {
  prefix.insert(prefix.end(), rest.begin(), rest.end());
  return prefix;
}

// The empty archive a run creates: header "LOD\0", version 200, no entries, zeroed table area.
void ExpectEmptyArchive(const std::string& path) {
  // The size is asserted first, since the reads below rely on it. After the 12 bytes of signature,
  // version and count, the remaining 320080 must all be zero.
  const Bytes bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), kEmptyArchiveBytes);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{'L', 'O', 'D', 0}));
  EXPECT_EQ(ReadInt32(bytes, 4), 200);
  EXPECT_EQ(ReadInt32(bytes, 8), 0);
  EXPECT_TRUE(std::all_of(bytes.begin() + 12, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// For the tests without a parameter. The fixtures below that read GetParam need TEST_P, so they
// are classes of their own.
class ToolTest : public ToolFixture {};

// Only switches, in any letter case, or an empty argument before the input: the help text.
struct HelpCase {
  // Becomes part of the test's name, as in the other case tables here, so it must be unique in its
  // table and made of letters, digits or underscores.
  const char* name;
  std::vector<std::string> arguments;
};

class ToolSilentHelpTest : public ToolFixture, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(ToolSilentHelpTest, WritesTheReadMeWithCrLfToStandardOutput) {
  PutInput("a.txt", ToBytes("would be stored"));
  const ProcessResult result = Run(GetParam().arguments);
  EXPECT_EQ(result.standardOutput, Text(ReadAll(folder_.File("ReadMe.txt"))) + "\r\n");
  EXPECT_EQ(result.standardError, "");
  // Not even the empty archive that a run with a missing input leaves behind: the help is shown
  // without creating one.
  EXPECT_FALSE(fs::exists(Archive()));
}

INSTANTIATE_TEST_SUITE_P(Switches, ToolSilentHelpTest,
                         ::testing::Values(HelpCase{"SilentAlone", {"/silent"}},
                                           HelpCase{"EverySwitch", {"/NoBackup", "/SILENT", "/overwritebackup"}},
                                           HelpCase{"EmptyArgumentBeforeTheInput", {"/Silent", "", "a.txt"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One file stored raw: name without folders and in its own case, type from the extension,
// data compressed only when longer than 16 bytes and then only when that is shorter.
struct StoreCase {
  // The file to store and what its table record must say afterwards. The packed flag tells whether
  // the data is expected to be compressed.
  const char* name;
  std::string fileName;
  Bytes data;
  std::int32_t type;
  bool packed;
};

// Shows the name and size only, so that a failing case does not print hundreds of data bytes.
void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.fileName << " (" << c.data.size() << " bytes)"; }

class ToolStoreTest : public ToolFixture, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ToolStoreTest, StoresTheFileAsOneEntry) {
  const StoreCase& c = GetParam();
  // From another folder than the working one, by full path: only the file name may remain.
  fs::create_directory(folder_.File("input"));
  const std::string input = (folder_.Path() / "input" / c.fileName).string();
  WriteAll(input, c.data);

  Store(input);

  // The run's working folder must stay without an archive, as the archive belongs beside the
  // executable.
  EXPECT_FALSE(fs::exists(WorkFile("h3bitmap.lod")));
  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  ASSERT_EQ(archive.entries.size(), 1u);
  const ParsedEntry& entry = archive.entries[0];
  EXPECT_EQ(entry.name, c.fileName);
  EXPECT_EQ(entry.type, c.type);
  EXPECT_EQ(entry.size, static_cast<std::int32_t>(c.data.size()));
  // A packed size of zero means raw data; any other value is the length of the compressed data in
  // the file.
  EXPECT_EQ(entry.packedSize != 0, c.packed);
  if (c.packed) {
    EXPECT_LT(entry.packedSize, entry.size);
  }
  EXPECT_EQ(EntryData(archive, entry), c.data);
  const std::size_t stored = c.packed ? entry.packedSize : entry.size;
  // A first entry adds its stored bytes and nothing else, because the table area is there from the
  // start. Sixteen raw bytes give 320092 + 16 = 320108.
  EXPECT_EQ(archive.file.size(), kEmptyArchiveBytes + stored);
}

// The extension decides the type in any letter case, so "Notes.TXT" gets 2. A def file takes its
// type from its first four bytes, low byte first: 43 00 00 00 gives 0x43, while a def of three
// bytes falls back to 1, as do a missing extension and ".text". "FifteenChar.txt" is 11 + 4 = 15
// characters, the longest name allowed.
INSTANTIATE_TEST_SUITE_P(
    Files, ToolStoreTest,
    ::testing::Values(StoreCase{"ShortText", "Notes.TXT", ToBytes("short text"), 2, false},
                      StoreCase{"Palette", "Colours.pal", Repeated(768, 'c'), 96, true},
                      StoreCase{"SixteenBytesOfMask", "Edge.MsK", Repeated(16, 'm'), 79, false},  // 16 bytes stay raw
                      StoreCase{"SeventeenBytesOfMask", "Edge17.msk", Repeated(17, 'm'), 79, true},
                      StoreCase{"Message", "Talk.msg", Repeated(100, 'g'), 79, true},
                      StoreCase{"RandomFont", "Big.fnt", RandomBytes(300, 7), 80, false},  // zlib cannot shrink it
                      StoreCase{"Def", "Hero.Def", WithPrefix({0x43, 0, 0, 0}, Repeated(60, 'd')), 0x43, true},
                      StoreCase{"DefTooShortForAType", "Tiny.def", Bytes{0x44, 0, 0}, 1, false},
                      StoreCase{"FiveCharacterExtension", "Readme.text", ToBytes("5-char ext"), 1, false},
                      StoreCase{"NoExtension", "NoExtension", Bytes{}, 1, false},
                      StoreCase{"FifteenCharacterName", "FifteenChar.txt", ToBytes("15 is allowed"), 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, ArchiveIsNamedAfterTheExecutableCopy) {
  // Extension replaced when there is one, appended otherwise (the Windows copy carries .exe).
  const std::string renamed = InstallTool(folder_, "Mod.v2");
  fs::create_directory(folder_.File("elsewhere"));
  WriteAll(WorkFile("a.txt"), ToBytes("a"));
  const ProcessResult result = RunProcess(renamed, {"/Silent", "a.txt"}, WorkFolder());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  // Only the last extension is replaced, so "Mod.v2" works on "Mod.lod".
  const std::string archive = fs::path(renamed).replace_extension(".lod").string();
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_NE(FindParsed(ParseArchiveFile(archive), "a.txt"), nullptr);
  // The copy installed by the fixture lies in the same folder, and its archive must not be created
  // by a run of the other copy.
  EXPECT_FALSE(fs::exists(Archive()));
}

// Which argument becomes the input: switches are whole words in any ASCII case, the first
// other argument is the input and later ones are ignored.
struct ArgumentsCase {
  // A command line and the complete list of entry names it must leave in the archive.
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> storedEntries;
};

// Prints the arguments as a list, so that a failure shows the command line that caused it.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { ::testing::internal::UniversalPrint(c.arguments, out); }

class ToolArgumentsTest : public ToolFixture, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(ToolArgumentsTest, StoresOnlyTheFirstInput) {
  // All three files exist, so choosing the wrong argument would store a wrong entry instead of
  // ending in an error. One of them is named "-Silent" because a dash does not make a switch.
  for (const char* name : {"a.txt", "b.txt", "-Silent"}) PutInput(name, ToBytes(std::string("content of ") + name));
  const ProcessResult result = Run(GetParam().arguments);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput, "");
  std::vector<std::string> names;
  for (const ParsedEntry& entry : ReadArchive().entries) names.push_back(entry.name);
  // Comparing the full list also catches a second input stored along with the first.
  EXPECT_EQ(names, GetParam().storedEntries);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ToolArgumentsTest,
    ::testing::Values(ArgumentsCase{"MixedCaseSwitch", {"/sIlEnT", "a.txt"}, {"a.txt"}},
                      ArgumentsCase{
                          "EverySwitchUpperCase", {"/SILENT", "/nobackup", "/OVERWRITEBACKUP", "a.txt"}, {"a.txt"}},
                      ArgumentsCase{"SecondInputIgnored", {"/Silent", "a.txt", "b.txt"}, {"a.txt"}},
                      ArgumentsCase{"SwitchAfterTheInput", {"a.txt", "b.txt", "/Silent"}, {"a.txt"}},
                      ArgumentsCase{"DashIsNoSwitch", {"/Silent", "-Silent", "a.txt"}, {"-Silent"}},
                      ArgumentsCase{"EmptyArgumentAfterTheInput", {"/Silent", "b.txt", "", "a.txt"}, {"b.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, SwitchLookalikesAreInputPaths) {
  PutInput("a.txt", ToBytes("a"));
  // One character more than the switch makes the word an input path, and no file of that name
  // exists.
  for (const char* lookalike : {"/Silent:", "/Silent ", "/Silent."}) {
    const ProcessResult result = Run({"/Silent", lookalike, "a.txt"});
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. The error number is left open here; only the wording before it is fixed.
    EXPECT_EQ(result.standardError.rfind("System Error.  Code: ", 0), 0u) << lookalike << ": " << result.standardError;
    EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
  }
  // The failed input is not passed over in favour of the next argument: "a.txt" exists, yet it is
  // not stored in any of the three runs.
  EXPECT_EQ(ReadArchive().count, 0);
}

// A leading "@" is removed once: "@@x" names the file "@x".
struct AtCase {
  // The one file put in the working folder and the argument that may or may not lead to it.
  const char* name;
  std::string argument;
  std::string existingFile;
  std::string storedEntry;  // empty: the file is missing
};

void PrintTo(const AtCase& c, std::ostream* out) { *out << c.argument; }

class ToolAtPrefixTest : public ToolFixture, public ::testing::WithParamInterface<AtCase> {};

TEST_P(ToolAtPrefixTest, RemovesOneLeadingAt) {
  const AtCase& c = GetParam();
  // The file is chosen so that removing too many or too few signs changes the result: "@@b.txt"
  // must look for "@b.txt", and since only "b.txt" is there, the run must fail.
  PutInput(c.existingFile, ToBytes("data of " + c.existingFile));
  const ProcessResult result = Run({"/Silent", c.argument});
  const ParsedArchive archive = ReadArchive();
  if (c.storedEntry.empty()) {
    // Code 2 is the system's number for a file that was not found.
    EXPECT_EQ(result.standardError.rfind("System Error.  Code: 2.\r\n", 0), 0u) << result.standardError;
    EXPECT_EQ(archive.count, 0);
  } else {
    EXPECT_EQ(result.standardError, "");
    ASSERT_EQ(archive.entries.size(), 1u);
    EXPECT_EQ(archive.entries[0].name, c.storedEntry);
    EXPECT_EQ(Text(EntryData(archive, archive.entries[0])), "data of " + c.existingFile);
  }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, ToolAtPrefixTest,
                         ::testing::Values(AtCase{"OneAtRemoved", "@a.txt", "a.txt", "a.txt"},
                                           AtCase{"TwoAtsLeaveOne", "@@a.txt", "@a.txt", "@a.txt"},
                                           AtCase{"OnlyOneAtRemoved", "@@b.txt", "b.txt", ""},
                                           AtCase{"AtRemovedFromAnAtName", "@at.txt", "@at.txt", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, MissingInputReportsTheOsErrorAfterCreatingTheArchive) {
  const ProcessResult result = Run({"/Silent", "missing.txt"});
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_TRUE(
      std::regex_match(result.standardError, std::regex("System Error\\.  Code: 2\\.\r\n[^\r\n]+ at [0-9A-F]+\r\n")))
      << result.standardError;
  // Stricter than the pattern above, which would also accept an address of zero or one with
  // leading zeros.
  EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
  // The archive is created before the input is opened, so the failed run still leaves a complete
  // empty one.
  ExpectEmptyArchive(Archive());
}

TEST_F(ToolTest, NameOfSixteenCharactersIsRefusedAndTheArchiveKept) {
  // An entry already present gives the later comparison some data and a used table record to
  // protect.
  Store(PutInput("Kept.txt", Repeated(40, 'k')));
  const Bytes before = ReadAll(Archive());
  // Two names of exactly 16 characters, with and without an extension, and one of 28. The
  // extension counts towards the limit of 15.
  for (const char* name : {"SixteenChars.txt", "abcdefghijklmnop", "A_much_longer_entry_name.def"}) {
    const ProcessResult result = Run({"/Silent", PutInput(name, ToBytes("too long"))});
    EXPECT_EQ(result.standardError.rfind("File name length must not exceed 15 symbols (Lod, line 473) at ", 0), 0u)
        << name << ": " << result.standardError;
    EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    // Compared byte for byte after each refusal, so neither the table nor the data may have been
    // touched before the name was checked.
    EXPECT_EQ(ReadAll(Archive()), before) << name;
  }
}

// A file in the archive's place that is not an archive is never touched.
struct ForeignCase {
  const char* name;
  std::string content;
};

class ToolForeignFileTest : public ToolFixture, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ToolForeignFileTest, IsRefusedAndLeftUnchanged) {
  // The foreign bytes are kept for the comparison after the run, which must leave them exactly as
  // they were.
  const Bytes foreign = ToBytes(GetParam().content);
  WriteAll(Archive(), foreign);
  PutInput("a.txt", ToBytes("a"));
  const ProcessResult result = Run({"/Silent", "a.txt"});
  EXPECT_EQ(ReadAll(Archive()), foreign);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
  // Signature, version and count take 12 bytes. A shorter file cannot hold them, and for it only
  // the ending of the message is checked, not its wording.
  if (foreign.size() >= 12) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.standardError, match,
                                 std::regex("The file \"(.+)\" is not a LOD archive at [0-9A-F]+\r\n")))
        << result.standardError;
    // Asks whether both paths lead to the same file, because the tool may spell the path
    // differently from the test.
    EXPECT_TRUE(fs::equivalent(match[1].str(), Archive())) << match[1];
  }
}

// The lengths 19 and 12 are given because the texts contain zero bytes, at which a plain literal
// would end. Both carry the right version, 0xC8 = 200, so the signature is the only thing wrong
// with them.
INSTANTIATE_TEST_SUITE_P(
    Contents, ToolForeignFileTest,
    ::testing::Values(ForeignCase{"PlainText", "plain text, long enough for a header\n"},
                      ForeignCase{"WrongSignature", std::string("LOX\0\xC8\0\0\0\0\0\0\0padding", 19)},
                      ForeignCase{"LowerCaseSignature", std::string("lod\0\xC8\0\0\0\0\0\0\0", 12)},
                      ForeignCase{"SignatureAlone", "LOD"}, ForeignCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Storing a name that is there already, in any letter case, replaces that entry; the name
// takes the new case and the other entries keep their data wherever they are moved.
class ToolReplaceTest : public ToolFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ToolReplaceTest, ReplacesTheEntryOfTheSameNameInAnyCase) {
  // One name sorts before "Notes.txt" and one after it, so the replaced entry has neighbours on
  // both sides in the table.
  const std::vector<std::pair<std::string, Bytes>> others = {{"a.txt", RandomBytes(50, 1)},
                                                             {"z.txt", Repeated(500, 'z')}};
  for (const auto& [name, data] : others) Store(PutInput(name, data));
  // The two names differ only in case and would be one file on some systems, so each gets its own
  // folder.
  fs::create_directory(folder_.File("first"));
  fs::create_directory(folder_.File("second"));
  const std::string first = (folder_.Path() / "first" / "Notes.txt").string();
  const std::string second = (folder_.Path() / "second" / "NOTES.TXT").string();
  WriteAll(first, RandomBytes(200, 2));
  // Its seed differs from that of the first version, so leftover old bytes cannot pass for the new
  // ones.
  const Bytes replacement = RandomBytes(GetParam(), 3);
  WriteAll(second, replacement);

  Store(first);
  Store(second);

  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  // Three, not four: the second store must take the place of the old entry instead of adding
  // another beside it.
  ASSERT_EQ(archive.entries.size(), 3u);
  const ParsedEntry* notes = FindParsed(archive, "notes.txt");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->name, "NOTES.TXT");
  EXPECT_EQ(EntryData(archive, *notes), replacement);
  // The neighbours are read back through their own records, so a wrong offset after a move shows
  // as wrong data.
  for (const auto& [name, data] : others) {
    const ParsedEntry* entry = FindParsed(archive, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(EntryData(archive, *entry), data) << name;
  }
}

// Smaller, equal and larger than the 200 bytes it replaces, and raw-sized.
INSTANTIATE_TEST_SUITE_P(ReplacementSizes, ToolReplaceTest, ::testing::Values(10, 120, 200, 4000),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

}  // namespace tool_test
