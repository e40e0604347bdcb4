// Text added to the end of a list file, all of it or none, and taken back on request.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "support/os_error.h"
#include "support/undoable_append.h"
#include "temp_folder.h"

namespace undoable_append_test {

using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

// A list that another run creates between the look and the write is never overwritten: the
// new file appears only where nothing is, so neither run's line is lost.
TEST(UndoableAppendTest, AListMadeMeanwhileIsNotReplaced) {
  TempFolder folder;
  const std::string path = folder.File("list.txt");
  support::UndoableAppend append(path, "mine\r\n", "header\r\nmine\r\n");
  ASSERT_FALSE(append.Existed());
  WriteAll(path, std::string("header\r\ntheirs\r\n"));
  EXPECT_THROW(append.Write(), support::EOSError);
  EXPECT_EQ(ReadAll(path), ToBytes("header\r\ntheirs\r\n"));
}

TEST(UndoableAppendTest, AddsLinesOnALineOfTheirOwnAndNotTwice) {
  const struct {
    const char* name;
    std::string before;
    std::string text;
    std::string after;
  } cases[] = {
      {"after a line break", "a\r\n", "b", "a\r\nb"},
      {"after a last line without one", "a", "b", "a\r\nb"},
      {"after a bare line feed", "a\n", "b\r\n", "a\nb\r\n"},
      {"the same line again", "a\r\nb\r\nc", "b\r\n", "a\r\nb\r\nc"},
      {"the same last line again", "a\r\nb", "b", "a\r\nb"},
      {"only the end of a line", "ab\r\n", "b", "ab\r\nb"},
      {"only the start of a line", "ba\r\n", "b", "ba\r\nb"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder.File("list.txt");
    WriteAll(path, c.before);
    {
      support::UndoableAppend append(path, c.text, "unused");
      EXPECT_EQ(append.NewLength(), static_cast<std::int64_t>(c.after.size())) << c.name;
      append.Write();
    }
    EXPECT_EQ(ReadAll(path), ToBytes(c.after)) << c.name;
  }
}

TEST(UndoableAppendTest, UndoLeavesTheFileAsItWas) {
  TempFolder folder;
  const std::string there = folder.File("there.txt");
  WriteAll(there, std::string("a"));
  const std::string absent = folder.File("absent.txt");
  for (const std::string& path : {there, absent}) {
    support::UndoableAppend append(path, "b", "header\r\nb");
    append.Write();
    append.Undo();
  }
  EXPECT_EQ(ReadAll(there), ToBytes("a"));
  EXPECT_FALSE(std::filesystem::exists(absent));
}

}  // namespace undoable_append_test
