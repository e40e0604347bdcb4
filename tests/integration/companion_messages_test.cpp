// Every failure of baleworth-lod is one line for people: the command, the file or entry, what
// went wrong in plain words, and what to do where the cause is known. No code address.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>

#include "file_bytes.h"
#include "process.h"
#include "rtl/file_stream.h"
#include "temp_folder.h"
#include "tool_location.h"

namespace companion_messages_test {

using namespace testing_support;
namespace fs = std::filesystem;

// A 3-pixel-wide 8-bit PCX picture whose rows are 3 bytes long, as some painters save it.
Bytes OddWidthPcx() {
  // The 128-byte header starts as zeros, so every field not set here stays 0. With y running from
  // 0 to 0 the picture has a single row.
  Bytes file(128);
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;
  file[8] = 2;                 // x from 0 to 2
  file[65] = 1, file[66] = 3;  // one plane of 3 bytes
  // Values below 0xC0 are plain pixels in PCX run-length coding, so these three bytes are exactly
  // the one row.
  file.insert(file.end(), {1, 2, 3});
  return file;
}

struct MessageCase {
  const char* name;
  std::vector<std::string> arguments;
  // Paths are written with '/'; the test turns each '/' into the system's separator before
  // comparing.
  std::string line;  // standard error, whole
  bool holdArchive = false;
};

// Each case starts from a fresh folder with an archive that already holds a.txt, so the cases
// share no state and may damage or lock what they like.
class CompanionMessagesTest : public ::testing::TestWithParam<MessageCase> {
 protected:
  CompanionMessagesTest() {
    WriteAll(folder_.File("a.txt"), ToBytes("alpha"));
    WriteAll(folder_.File("odd.pcx"), OddWidthPcx());
    WriteAll(folder_.File("short.bmp"), ToBytes("BM and then nothing"));
    // The text is no BMP on purpose: if the tool read the file before checking the name, the
    // LongName case would get a message about the picture instead.
    WriteAll(folder_.File("averylongpicture.bmp"), ToBytes("never read"));
    // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(Lod({"add", "h3.lod", "a.txt"}).exitCode, 0);
    fs::create_directory(folder_.Path() / "out");
    // This file has the name under which the entry a.txt would be extracted, which is the clash
    // ExistingFile needs.
    WriteAll(folder_.File("out/a.txt"), ToBytes("kept"));
  }
  // The tool runs inside the temporary folder, so arguments and expected lines can use short
  // relative names.
  ProcessResult Lod(const std::vector<std::string>& arguments) const {
    return RunProcess(BuiltExecutable("baleworth-lod"), arguments, folder_.Path().string());
  }

  TempFolder folder_;
};

TEST_P(CompanionMessagesTest, SaysWhatWentWrongInOneLine) {
  const MessageCase& c = GetParam();
  // Declared outside the if so that the exclusive handle stays open while the tool runs; inside
  // the block it would be closed again before Lod starts.
  std::unique_ptr<rtl::TFileStream> otherProgram;
  if (c.holdArchive) {
    otherProgram =
        std::make_unique<rtl::TFileStream>(folder_.File("h3.lod"), rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  }
  const ProcessResult result = Lod(c.arguments);
  EXPECT_EQ(result.exitCode, 1);
  std::string expected = c.line;
  std::replace(expected.begin(), expected.end(), '/', static_cast<char>(fs::path::preferred_separator));
  EXPECT_EQ(result.standardError, expected);
  // Matches " at " before four or more uppercase hex digits, such as " at 0041A2F0", but not the
  // "at most 15" of the LongName message.
  EXPECT_FALSE(std::regex_search(result.standardError, std::regex(" at [0-9A-F]{4,}"))) << "no code address";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CompanionMessagesTest,
    ::testing::Values(
        MessageCase{"MissingFile",
                    {"add", "h3.lod", "nothere.txt"},
                    "baleworth-lod add: nothere.txt: there is no such file or folder\n"},
        MessageCase{"LongName",
                    {"add", "h3.lod", "averylongpicture.bmp"},
                    "baleworth-lod add: averylongpicture.bmp: the entry's name \"averylongpicture.pcx\" has 20 "
                    "characters, and at most 15 fit; rename the file\n"},
        MessageCase{"OddWidthPcx",
                    {"add", "h3.lod", "odd.pcx"},
                    "baleworth-lod add: odd.pcx: the PCX picture's rows are an odd number of bytes long (it is 3 "
                    "pixels wide), which PCX does not allow; save it with an even width, or as BMP\n"},
        MessageCase{"CutShortPicture",
                    {"add", "h3.lod", "short.bmp"},
                    "baleworth-lod add: short.bmp: the picture cannot be read: Bitmap image is not valid; save it "
                    "again as BMP\n"},
        MessageCase{"HeldArchive",
                    {"add", "--wait", "0", "h3.lod", "a.txt"},
                    "baleworth-lod add: a.txt: The archive \"h3.lod\" is in use by another program\n",
                    true},
        MessageCase{"ExistingFile",
                    {"extract", "--into", "out", "h3.lod", "a.txt"},
                    "baleworth-lod extract: a.txt: \"out/a.txt\" exists already; it was kept (--overwrite replaces "
                    "it)\n"},
        MessageCase{"NoSuchEntry",
                    {"extract", "h3.lod", "b.txt"},
                    "baleworth-lod extract: b.txt: the archive holds no entry of this name\n"},
        MessageCase{"PatternFindsNothing",
                    {"remove", "h3.lod", "b*"},
                    "baleworth-lod remove: b*: no entry of the archive matches this pattern\n"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

}  // namespace companion_messages_test
