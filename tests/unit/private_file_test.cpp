// Whole files published at a free name or put in the place of another, on every platform: the
// path holds the old state or the whole new file, refusals leave everything as it was, and no
// private file stays behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "os/os.h"
#include "support/private_file.h"
#include "temp_folder.h"

namespace private_file_test {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::EntryNames;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::ToBytes;
using testing_support::WriteAll;

// Pairs a publishing function with the label its test instance carries. Both functions have this
// signature, so the same test body runs unchanged against either.
struct Way {
  const char* name;
  bool (*publish)(const std::string&, const void*, std::uint32_t);
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Way.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class PublishTest : public testing::TestWithParam<Way> {
 protected:
  bool Publish(const std::string& name, const Bytes& bytes) {
    // The last error is cleared first, so that a code checked after a refusal comes from this call
    // and not from an earlier one.
    os::SetLastErrorCode(0);
    return GetParam().publish(temp.File(name), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  TempFolder temp;
};

TEST_P(PublishTest, AppearsWholeAndTakesTheNameOfNothingThere) {
  const Bytes content = testing_support::RandomBytes(320092);
  ASSERT_TRUE(Publish("new.lod", content));
  EXPECT_EQ(ReadAll(temp.File("new.lod")), content);
  // Zero bytes are a valid content: the result is an existing, empty file and not a refusal.
  ASSERT_TRUE(Publish("empty.bin", {}));
  EXPECT_EQ(ReadAll(temp.File("empty.bin")), Bytes{});

  fs::create_directory(temp.File("sub"));
  // The name is looked up as Windows does, ignoring letter case.
  for (const char* name : {"new.lod", "NEW.LOD", "sub"}) {
    SCOPED_TRACE(name);
    // One byte is enough here. Had a refused call written it, the content check on new.lod or the
    // emptiness check on sub would show it.
    EXPECT_FALSE(Publish(name, ToBytes("x")));
    // A folder holding the name gives the same code as a file holding it.
    EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  }
  EXPECT_EQ(ReadAll(temp.File("new.lod")), content);
  EXPECT_TRUE(fs::is_empty(temp.File("sub")));
  // The exact listing shows that neither the two successes nor the three refusals left a working
  // file beside the published ones.
  EXPECT_EQ(EntryNames(temp.Path()), (std::vector<std::string>{"empty.bin", "new.lod", "sub"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, PublishTest,
                         testing::Values(Way{"WhereverItCan", support::PublishNewFile},
                                         Way{"UnderAPrivateName", support::PublishUnderPrivateName}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

// gtest builds a new fixture for each test, so each starts with its own TempFolder and no file
// from another test.
class ReplaceTest : public testing::Test {
 protected:
  // Read-only targets are refused unless a test asks otherwise, so only the write-protection test
  // has to pass the last argument.
  bool Replace(const std::string& name, const Bytes& bytes,
               support::ReadOnlyTarget readOnly = support::ReadOnlyTarget::Refuse) {
    os::SetLastErrorCode(0);
    return support::ReplaceFileWith(temp.File(name), bytes.data(), static_cast<std::uint32_t>(bytes.size()), readOnly);
  }
  bool IsReadOnly(const std::string& name) const {
    return (os::GetAttributes(temp.File(name)) & os::kAttributeReadOnly) != 0;
  }
  TempFolder temp;
};

TEST_F(ReplaceTest, TakesThePlaceOfAFileWhole) {
  const Bytes large = testing_support::RandomBytes(320092);
  // Nothing is at the path yet, so this call also shows that a missing target is created and not
  // reported as an error.
  ASSERT_TRUE(Replace("backup.bin", large));
  EXPECT_EQ(ReadAll(temp.File("backup.bin")), large);
  // Going from the large content to three bytes and then to none would expose a leftover tail if
  // the old file were merely overwritten from its start.
  ASSERT_TRUE(Replace("backup.bin", {1, 0, 2}));
  EXPECT_EQ(ReadAll(temp.File("backup.bin")), (Bytes{1, 0, 2}));
  ASSERT_TRUE(Replace("backup.bin", {}));
  EXPECT_EQ(ReadAll(temp.File("backup.bin")), Bytes{});
  // Spelt in other letters, the path finds the file all the same.
  ASSERT_TRUE(Replace("BACKUP.BIN", ToBytes("new")));
  EXPECT_EQ(ReadAll(temp.File("backup.bin")), ToBytes("new"));
  // The entry keeps its first spelling, although the last replacement was asked for as BACKUP.BIN.
  EXPECT_EQ(EntryNames(temp.Path()), std::vector<std::string>{"backup.bin"});
}

// What may not be replaced is refused before anything is written, and stays as it was.
TEST_F(ReplaceTest, RefusesAReadOnlyFileUnlessAskedAndAFolderAlways) {
  WriteAll(temp.File("readonly.bin"), "keep");
  ASSERT_TRUE(os::SetAttributes(temp.File("readonly.bin"), os::kAttributeReadOnly));
  fs::create_directory(temp.File("sub"));
  // The folder is listed under both settings because permission to replace a read-only file must
  // not extend to folders.
  const struct {
    const char* name;
    support::ReadOnlyTarget readOnly;
    std::uint32_t error;
  } refused[] = {
      {"readonly.bin", support::ReadOnlyTarget::Refuse, os::kErrorAccessDenied},
      {"sub", support::ReadOnlyTarget::Refuse, os::kErrorIsFolder},
      {"sub", support::ReadOnlyTarget::Replace, os::kErrorIsFolder},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Replace(c.name, ToBytes("new"), c.readOnly));
    EXPECT_EQ(os::LastError(), c.error);
  }
  EXPECT_EQ(ReadAll(temp.File("readonly.bin")), ToBytes("keep"));
  EXPECT_TRUE(IsReadOnly("readonly.bin"));
  EXPECT_TRUE(fs::is_empty(temp.File("sub")));
  EXPECT_EQ(EntryNames(temp.Path()), (std::vector<std::string>{"readonly.bin", "sub"}));

  // The same file that was refused above is now accepted, so the setting alone makes the
  // difference. The old attribute is not carried over to the new file.
  ASSERT_TRUE(Replace("readonly.bin", ToBytes("new"), support::ReadOnlyTarget::Replace));
  EXPECT_EQ(ReadAll(temp.File("readonly.bin")), ToBytes("new"));
  EXPECT_FALSE(IsReadOnly("readonly.bin")) << "the new file is not write-protected";
  EXPECT_EQ(EntryNames(temp.Path()), (std::vector<std::string>{"readonly.bin", "sub"}));
}

}  // namespace private_file_test
