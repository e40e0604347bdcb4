// On Linux a colon is an ordinary character of a file name, as the file system has it: a file
// named "a:readme.txt" is stored under that whole name and never taken for "readme.txt".

#include <gtest/gtest.h>

#include "../tool_fixture.h"
#include "archive_reader.h"
#include "file_bytes.h"

namespace colon_names_test {

using namespace testing_support;

class ColonNamesTest : public ToolFixture {};

TEST_F(ColonNamesTest, AColonIsPartOfTheEntryNameAndReplacesNothing) {
  Store(PutInput("readme.txt", ToBytes("the original")));

  Store(PutInput("a:readme.txt", ToBytes("a colon in the name")));
  const Bytes afterColonName = ReadAll(Archive());

  // 16 characters with the colon: too long for an entry name.
  const ProcessResult result = Run({"/Silent", PutInput("notes:readme.txt", ToBytes("too long"))});
  EXPECT_EQ(result.standardError.rfind("File name length must not exceed 15 symbols (Lod, line 473) at ", 0), 0u)
      << result.standardError;
  EXPECT_TRUE(EndsWithAddress(result.standardError)) << result.standardError;
  EXPECT_EQ(ReadAll(Archive()), afterColonName);

  const ParsedArchive archive = ReadArchive();
  EXPECT_EQ(CheckArchive(archive), "");
  ASSERT_EQ(archive.entries.size(), 2u);
  const ParsedEntry* colon = FindParsed(archive, "a:readme.txt");
  ASSERT_NE(colon, nullptr);
  EXPECT_EQ(Text(EntryData(archive, *colon)), "a colon in the name");
  const ParsedEntry* original = FindParsed(archive, "readme.txt");
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(Text(EntryData(archive, *original)), "the original");
}

}  // namespace colon_names_test
