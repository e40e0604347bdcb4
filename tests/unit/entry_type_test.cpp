#include <gtest/gtest.h>

#include "lod/entry_type.h"

namespace {

struct TypeCase {
  std::string name;
  std::vector<std::uint8_t> data;
  std::int32_t expected;
};

class EntryTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EntryTypeTest, FollowsTheExtension) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(lod::EntryTypeFor(c.name, c.data), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTypeTest,
    ::testing::Values(TypeCase{"x.Pal", {}, 96}, TypeCase{"x.pal.bak", {}, 1}, TypeCase{"x.MSK", {}, 79},
                      TypeCase{"x.msg", {}, 79}, TypeCase{"f.fnt", {}, 80}, TypeCase{"Notes.TXT", {}, 2},
                      TypeCase{"README", {}, 1}, TypeCase{"a.text", {}, 1}, TypeCase{"a.tx", {}, 1},
                      TypeCase{"dir.txt\\file", {}, 1},
                      TypeCase{"s.def", {1, 2, 3}, 1},                         // too short for a type
                      TypeCase{"s.DEF", {0x43, 0, 0, 0, 9}, 0x43},             // its first four bytes
                      TypeCase{"s.def", {0xFF, 0xFF, 0xFF, 0xFF}, -1}));      // read as they are

}  // namespace
