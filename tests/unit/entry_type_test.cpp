/*
 * Checks how the type number of an entry follows from its name and, for .def entries, from its
 * data. Each case goes through EntryTypeFor, which takes extensions in either letter case and
 * falls back to 1.
 */
#include <gtest/gtest.h>

#include "lod/archive/entry_type.h"

namespace entry_type_test {

struct TypeCase {
  const char* label;
  std::string name;
  std::vector<std::uint8_t> data;
  std::int32_t expected;
};

class EntryTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EntryTypeTest, FollowsTheExtension) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(lod::EntryTypeFor(c.name, c.data), c.expected) << c.name;
}

// A .def type is four little-endian bytes read as a signed number: 43 00 00 00 gives 0x43 and the
// fifth byte is ignored, FF FF FF FF gives -1, and three bytes are too few, so the result is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTypeTest,
    ::testing::Values(TypeCase{"Palette", "x.Pal", {}, 96}, TypeCase{"OnlyTheLastExtension", "x.pal.bak", {}, 1},
                      TypeCase{"Mask", "x.MSK", {}, 79}, TypeCase{"Message", "x.msg", {}, 79},
                      TypeCase{"Font", "f.fnt", {}, 80}, TypeCase{"Text", "Notes.TXT", {}, 2},
                      TypeCase{"NoExtension", "README", {}, 1}, TypeCase{"LongerExtension", "a.text", {}, 1},
                      TypeCase{"ShorterExtension", "a.tx", {}, 1},
                      TypeCase{"ExtensionOfAFolder", "dir.txt\\file", {}, 1},
                      TypeCase{"DefTooShortForAType", "s.def", {1, 2, 3}, 1},
                      TypeCase{"DefTypeFromItsFirstFourBytes", "s.DEF", {0x43, 0, 0, 0, 9}, 0x43},
                      TypeCase{"DefTypeBytesReadAsTheyAre", "s.def", {0xFF, 0xFF, 0xFF, 0xFF}, -1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace entry_type_test
