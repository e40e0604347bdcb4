// Entry patterns as list, extract and remove take them: "*" any run, "?" any one character,
// ASCII letters in either case.

#include <gtest/gtest.h>

#include <string>

#include "app/entry_selection.h"

namespace entry_pattern_test {

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class EntryPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(EntryPatternTest, MatchesAsTheShellWould) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(app::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryPatternTest,
                         ::testing::Values(PatternCase{"pic8_1*.pcx", "PIC8_1a.PCX", true},
                                           PatternCase{"pic8_1*.pcx", "pic8_2.pcx", false}, PatternCase{"*", "", true},
                                           PatternCase{"?", "", false}, PatternCase{"a?c", "abc", true},
                                           PatternCase{"a?c", "ac", false},
                                           // A star must give back what it took when a later part fails to match.
                                           PatternCase{"*ab", "aab", true}, PatternCase{"*a*b*c", "xaybzbc", true},
                                           PatternCase{"*a*b*c", "xaybzb", false}, PatternCase{"a**", "a", true},
                                           PatternCase{"tree.pcx", "TREE.PCX", true},
                                           PatternCase{"tree.pcx", "tree.pcx.bak", false},
                                           // Only the ASCII letters fold: bytes of the code page compare as they are.
                                           PatternCase{"\xe9t\xe9", "\xc9t\xc9", false},
                                           PatternCase{"[ab]", "[ab]", true}, PatternCase{"[ab]", "a", false}));

// Many stars against a long name that almost matches end quickly: a star widens its match one step at a time instead of
// trying every split.
TEST(EntryPatternLimitTest, ManyStarsAgainstANearMissEndQuickly) {
  const std::string pattern = std::string(40, '*') + std::string(200, 'a') + "b";
  EXPECT_FALSE(app::MatchesPattern(pattern, std::string(400, 'a')));
}

}  // namespace entry_pattern_test
