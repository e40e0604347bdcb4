#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "lod/archive/entry_name.h"
#include "lod/archive/table_check.h"

namespace entry_name_test {

lod::TLodEntry Named(const std::string& name) {
  lod::TLodEntry entry;
  entry.SetName(name);
  return entry;
}

// Brings a comparison result down to -1, 0 or 1, so the cases accept a positive or negative result
// of whatever size.
int Sign(int value) { return (value > 0) - (value < 0); }

struct OrderCase {
  const char* name;
  std::string a;
  std::string b;
  int expected;  // sign of CompareEntryName(a, b)
};

class CompareEntryNameTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CompareEntryNameTest, OrdersLowerCasedBytesUnsigned) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(Sign(lod::CompareEntryName(Named(c.a), c.b)), c.expected) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareEntryNameTest,
    ::testing::Values(OrderCase{"UnderscoreBeforeLetters", "a_b", "aab", -1},
                      OrderCase{"UpperCaseFoldedAgainstUnderscore", "B", "a_", 1},
                      OrderCase{"UpperCaseFoldedAgainstLetters", "B", "ba", -1},
                      OrderCase{"EqualInAnyCase", "Foo.DEF", "foo.def", 0},  // only A..Z fold
                      OrderCase{"NameBeforeItsExtensions", "abc", "abc.txt", -1},
                      OrderCase{"BracketBeforeLetters", "[", "a", -1},
                      OrderCase{"BacktickBeforeFoldedLetters", "`", "A", -1},
                      OrderCase{"HighBytesAfterAscii", "\xC4", "z", 1},
                      OrderCase{"HighBytesNotFolded", "\xC4", "\xE4", -1}, OrderCase{"BothEmpty", "", "", 0},
                      OrderCase{"EmptyFirst", "", "a", -1},
                      // Past the first 8 bytes, which may be skipped as a whole.
                      OrderCase{"FoldedPastEightBytes", "abcdefghIJK", "abcdefghijk", 0},
                      OrderCase{"FoldedInAndPastEightBytes", "ABCDEFGHij", "abcdefghIK", -1},
                      OrderCase{"UpperCasePastEightFoldedAgainstUnderscore", "abcdefghA", "abcdefgh_", 1},
                      OrderCase{"UnderscorePastEightBeforeLetters", "abcdefgh_", "abcdefghA", -1},
                      OrderCase{"EndingInTheFirstEightBytes", "abc", "abcdefghij", -1},
                      OrderCase{"EndingAtEightBytes", "abcdefgh", "abcdefgh.txt", -1},
                      OrderCase{"EqualAtFifteenBytes", "abcdefghijklmno", "ABCDEFGHIJKLMNO", 0},
                      OrderCase{"DifferingInTheFifteenthByte", "abcdefghijklmnp", "abcdefghijklmno", 1},
                      OrderCase{"GivenNameLongerThanTheStored", "abcdefghijklmno", "abcdefghijklmnop", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareEntryNameTest, NeverReadsPastTheSixteenNameBytes) {
  lod::TLodEntry entry;
  std::fill(entry.Name.begin(), entry.Name.end(), 'x');  // no terminating zero at all
  entry.Offset = 0x41414141;                             // bytes that would compare if read
  EXPECT_EQ(lod::CompareEntryName(entry, std::string(16, 'x')), 0);
  EXPECT_GT(lod::CompareEntryName(entry, std::string(15, 'x')), 0);
  EXPECT_LT(lod::CompareEntryName(entry, std::string(17, 'x')), 0);
}

// Two records' names compare 8 bytes at a time: in the same order as CompareEntryName gives byte
// by byte, for names of the bytes where folding and names' ends go wrong.
TEST(CompareStoredNamesTest, OrdersAsCompareEntryNameDoes) {
  const std::uint8_t bytes[] = {0,   0,   'A', 'Z', 'a', 'z',  'M',  'm',  '@',  '[',  '`',
                                '{', '_', '.', '0', 1,   0x7F, 0x80, 0xC1, 0xDA, 0xE4, 0xFF};
  std::mt19937 random(24);
  const auto name = [&] {
    lod::TLodEntry entry;
    for (std::uint8_t& byte : entry.Name) byte = bytes[random() % std::size(bytes)];
    return entry;
  };
  for (int i = 0; i < 200000; ++i) {
    const lod::TLodEntry a = name();
    lod::TLodEntry b = name();
    // Mostly the same bytes up to some point, some letters in the other case, so that many
    // pairs are equal, or first differ late or past the end of one name.
    if (i % 4 != 0) {
      const std::size_t same = random() % 17;
      for (std::size_t k = 0; k < same; ++k) {
        const std::uint8_t c = a.Name[k];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        b.Name[k] = letter && random() % 2 != 0 ? static_cast<std::uint8_t>(c ^ 0x20) : c;
      }
    }
    const int expected =
        Sign(lod::CompareEntryName(a, std::string_view(reinterpret_cast<const char*>(b.Name.data()), b.Name.size())));
    ASSERT_EQ(Sign(lod::CompareStoredNames(a, b)), expected)
        << testing::PrintToString(a.Name) << " vs " << testing::PrintToString(b.Name);
  }
}

// Other tools leave bytes after a stored name's zero byte: they are no part of the name when
// the table is sorted or checked for a name held twice.
lod::TLodEntry NamedWithBytesAfter(const std::string& name, char after) {
  lod::TLodEntry entry;
  entry.Name.fill(static_cast<std::uint8_t>(after));
  std::copy(name.begin(), name.end(), entry.Name.begin());
  entry.Name[name.size()] = 0;
  return entry;
}

TEST(EntryOrderTest, BytesAfterAStoredNamesZeroCountForNothing) {
  EXPECT_EQ(lod::DuplicateName({NamedWithBytesAfter("Tree.def", 'x'), NamedWithBytesAfter("TREE.DEF", 'y')}),
            "Tree.def");
  EXPECT_EQ(lod::DuplicateName({NamedWithBytesAfter("abcdefghij", 'x'), NamedWithBytesAfter("abcdefghik", 'x')}),
            std::nullopt);
  std::vector<lod::TLodEntry> entries{NamedWithBytesAfter("abcdefghij", 'a'), NamedWithBytesAfter("abcdefgh", 'z'),
                                      NamedWithBytesAfter("abc", 'z')};
  EXPECT_TRUE(lod::SortEntries(entries));
  EXPECT_EQ(entries[0].NameText(), "abc");
  EXPECT_EQ(entries[1].NameText(), "abcdefgh");
  EXPECT_EQ(entries[2].NameText(), "abcdefghij");
}

TEST(FindEntryTest, ReturnsIndexOrComplementOfInsertionPoint) {
  // The list must already be in the comparer's order. A miss gives ~i for insertion index i:
  // "b.txt" belongs at 3, so the result is ~3 = -4, and a miss at the front gives -1, which cannot
  // be mistaken for index 0.
  const std::vector<lod::TLodEntry> entries{Named("a_b"), Named("aab"), Named("B"), Named("ba"), Named("c.txt")};
  EXPECT_EQ(lod::FindEntry({}, "x"), -1);
  EXPECT_EQ(lod::FindEntry(entries, "a_b"), 0);
  EXPECT_EQ(lod::FindEntry(entries, "BA"), 3);
  EXPECT_EQ(lod::FindEntry(entries, "c.TXT"), 4);
  EXPECT_EQ(lod::FindEntry(entries, "A"), -1);      // before everything
  EXPECT_EQ(lod::FindEntry(entries, "b.txt"), -4);  // between "B" and "ba"
  EXPECT_EQ(lod::FindEntry(entries, "zz"), -6);     // after everything
}

}  // namespace entry_name_test
