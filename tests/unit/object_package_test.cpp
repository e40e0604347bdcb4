// Object packages unpacked from memory: the name, the three members by their declared sizes,
// the header search, and every package that cannot be unpacked within its bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_file_builder.h"
#include "file_bytes.h"
#include "lod/object/object_member_search.h"
#include "lod/object/object_package.h"
#include "lod/object/object_package_error.h"
#include "object_package_builder.h"
#include "os/os.h"
#include "rtl/exception.h"

namespace object_package_test {

using namespace testing_support;
using namespace std::string_literals;
using lod::TObjectPackage;
using lod::UnpackObjectPackage;

const Bytes kDef = ToBytes("DEF\x01 sprite frames, long enough to be packed by zlib");
const Bytes kMask = {0, 1, 2, 3, 0, 0, 0xFF, 7};
const std::string kText = "Tree.def\t0 0 0\t1\r\n";

TObjectPackage Unpack(Bytes package) { return UnpackObjectPackage(package); }

PackageMember Declaring(PackageMember member, std::int32_t size) {
  member.declaredSize = size;
  return member;
}

std::vector<PackageMember> TreeMembers() {
  return {Member("Tree.def", kDef), Member("Tree.msk", kMask), Member("Tree.txt", kText)};
}

// The Tree package with member 0 (DEF), 1 (mask) or 2 (text) declared with another size.
Bytes TreeDeclaring(std::size_t member, std::int32_t size) {
  std::vector<PackageMember> members = TreeMembers();
  members[member].declaredSize = size;
  return ObjectPackage(members);
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct HeaderCase {
  std::string label;
  std::vector<std::string> headers;
  std::string name;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.label; }

class MemberHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MemberHeaderTest, UnpacksNameAndMembers) {
  const auto& headers = GetParam().headers;
  const TObjectPackage object =
      Unpack(ObjectPackage({Member(headers[0], kDef), Member(headers[1], kMask), Member(headers[2], kText)}));
  EXPECT_EQ(object.Name, GetParam().name);
  EXPECT_EQ(object.Def, kDef);
  EXPECT_EQ(object.Mask, kMask);
  EXPECT_EQ(object.Text, kText);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, MemberHeaderTest,
    ::testing::Values(HeaderCase{"Plain", {"Tree.def", "Tree.msk", "Tree.txt"}, "Tree"},
                      HeaderCase{"ExtensionsInAnyCase", {"Tree.def", "Tree.MSK", "Tree.Txt"}, "Tree"},
                      HeaderCase{"FirstExtensionUnchecked", {"Tree.xyz", "Tree.msk", "Tree.txt"}, "Tree"},
                      HeaderCase{"EmptyName", {".def", ".msk", ".txt"}, ""}),
    [](const auto& info) { return info.param.label; });

// The DEF data starts 4 bytes after the name, inside "tree.def" here, so only an empty DEF can
// be read; the later headers must carry the name "my".
TEST(ObjectPackageTest, NameEndsAtTheFirstDot) {
  const std::vector<PackageMember> members = {Declaring(Member("my.tree.def", kDef), 0), Member("my.msk", kMask),
                                              Member("my.txt", kText)};
  const TObjectPackage object = Unpack(ObjectPackage(members));
  EXPECT_EQ(object.Name, "my");
  EXPECT_TRUE(object.Def.empty());
  EXPECT_EQ(object.Mask, kMask);
  EXPECT_EQ(object.Text, kText);

  std::vector<PackageMember> dotted = members;
  dotted[1].header = "my.tree.msk";
  EXPECT_THROW(Unpack(ObjectPackage(dotted)), lod::EObjectPackageError);
}

// Case counts in the name: "tree.msk" behind a zero byte is passed over for the next header,
// even though a valid mask stream follows it.
TEST(ObjectPackageTest, NameInAHeaderIsComparedByteForByte) {
  std::vector<PackageMember> members = TreeMembers();
  const Bytes decoy = Concat({{0}, ToBytes("tree.msk"), ZlibStream(ToBytes("not the mask"))});
  members[0].stored.insert(members[0].stored.end(), decoy.begin(), decoy.end());
  const TObjectPackage object = Unpack(ObjectPackage(members));
  EXPECT_EQ(object.Mask, kMask);
  EXPECT_EQ(object.Text, kText);
}

// The search starts at the previous member's data: an empty DEF whose header is followed at
// once by the mask header, with no zero byte between them.
TEST(ObjectPackageTest, HeaderRightAtThePreviousMembersDataIsFound) {
  Bytes package = Concat({ToBytes("Tree.defTree.msk"),
                          ZlibStream(kMask),
                          {0},
                          ToBytes("Tree.txt"),
                          ZlibStream(ToBytes(kText)),
                          Bytes(8, 0xFF)});
  AppendLe32(package, 0);
  package.insert(package.end(), 8, 0xFF);
  AppendLe32(package, static_cast<std::int32_t>(kMask.size()));
  package.insert(package.end(), 8, 0xFF);
  AppendLe32(package, static_cast<std::int32_t>(kText.size()));
  const TObjectPackage object = Unpack(package);
  EXPECT_TRUE(object.Def.empty());
  EXPECT_EQ(object.Mask, kMask);
  EXPECT_EQ(object.Text, kText);
}

// With the name Tree the sizes stand at E - 28, E - 16 and E - 4, and nothing else of the end
// is read: the builder fills the rest with 0xFF.
TEST(ObjectPackageTest, SizesAreReadFromTheTrailer) {
  Bytes package = ObjectPackage("Tree", kDef, kMask, kText);
  const std::size_t e = package.size();
  EXPECT_EQ(GetLe32(package, e - 28), kDef.size());
  EXPECT_EQ(GetLe32(package, e - 16), kMask.size());
  EXPECT_EQ(GetLe32(package, e - 4), kText.size());
  PutLe(package, e - 28, 5);
  PutLe(package, e - 16, 0);
  PutLe(package, e - 4, 3);
  const TObjectPackage object = Unpack(package);
  EXPECT_EQ(object.Def, Bytes(kDef.begin(), kDef.begin() + 5));
  EXPECT_TRUE(object.Mask.empty());
  EXPECT_EQ(object.Text, "Tre");
}

// A short declared size yields only the first bytes; the next header is still found.
TEST(ObjectPackageTest, ShortDeclaredSizesTakeTheFirstBytes) {
  std::vector<PackageMember> members = TreeMembers();
  members[0].declaredSize = 3;
  members[1].declaredSize = 1;
  const TObjectPackage object = Unpack(ObjectPackage(members));
  EXPECT_EQ(Text(object.Def), "DEF");
  EXPECT_EQ(object.Mask, Bytes{0});
  EXPECT_EQ(object.Text, kText);
}

TEST(ObjectPackageTest, TextIsTakenByteForByteWithoutAddedLineEnd) {
  EXPECT_EQ(Unpack(ObjectPackage("Tree", kDef, kMask, "8 bytes!")).Text, "8 bytes!");
}

TEST(ObjectPackageTest, MembersLargerThanTheInflateBufferComeOutWhole) {
  const Bytes def = RandomBytes(300000, 7);
  const Bytes mask = Bytes(200000, 0x5A);
  const TObjectPackage object = Unpack(ObjectPackage("Big", def, mask, kText));
  EXPECT_EQ(object.Def, def);
  EXPECT_EQ(object.Mask, mask);
}

TEST(ObjectPackageTest, TextSizeBelowZeroGivesAnEmptyText) { EXPECT_EQ(Unpack(TreeDeclaring(2, -1)).Text, ""); }

TEST(ObjectPackageTest, UnpackingLeavesThePackageAsItWas) {
  Bytes package = ObjectPackage("Tree", kDef, kMask, kText);
  const Bytes before = package;
  UnpackObjectPackage(package);
  EXPECT_EQ(package, before);
}

// Packages that cannot be unpacked within their bytes: each fails with its own message.
struct FailureCase {
  std::string label;
  Bytes package;
  std::string message;  // the start of it
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

Bytes TreeWithHeader(std::size_t member, const std::string& header) {
  std::vector<PackageMember> members = TreeMembers();
  members[member].header = header;
  return ObjectPackage(members);
}

Bytes PackageCutTo(std::size_t length) {
  Bytes package = ObjectPackage("LongObjectName", kDef, kMask, kText);
  package.resize(length);
  return package;
}

class UnpackFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UnpackFailureTest, FailsWithAClearMessage) {
  try {
    Unpack(GetParam().package);
    FAIL() << "unpacked";
  } catch (const lod::EObjectPackageError& e) {
    EXPECT_EQ(e.Message().rfind(GetParam().message, 0), 0u) << e.Message();
    EXPECT_NE(e.Address(), nullptr);
  }
}

const std::string kTooShort = "The object package of ";
const std::string kCutShort = "The object package's ";

INSTANTIATE_TEST_SUITE_P(
    Packages, UnpackFailureTest,
    ::testing::Values(
        FailureCase{"NoDot", ToBytes("Tree\0def"s + std::string(40, '\xFF')), "The object package holds no \".\""},
        FailureCase{"EmptyPackage", {}, "The object package holds no \".\""},
        FailureCase{"NoMaskHeader", TreeWithHeader(1, "Tree.msl"), "The object package has no mask member"},
        FailureCase{"NoTextHeader", TreeWithHeader(2, "Tree.tx"), "The object package has no text member"},
        // k = 22, so 48 bytes are needed for the trailer alone.
        FailureCase{"TooShortForTheTrailer", PackageCutTo(47), kTooShort + "47 bytes is too short"},
        FailureCase{"DefStreamEndsEarly", TreeDeclaring(0, static_cast<std::int32_t>(kDef.size() + 1)),
                    kCutShort + "DEF member unpacks to fewer than the " + std::to_string(kDef.size() + 1)},
        FailureCase{"TextStreamEndsEarly", TreeDeclaring(2, 1000),
                    kCutShort + "text member unpacks to fewer than the 1000 bytes"},
        // Far more than the package could ever expand to: fails when the stream ends, without
        // first making room for 2 GiB.
        FailureCase{"SizeOfTwoGiB", TreeDeclaring(1, 0x7FFFFFFF),
                    kCutShort + "mask member unpacks to fewer than the 2147483647 bytes"}),
    [](const auto& info) { return info.param.label; });

TEST(ObjectPackageTest, DefOrMaskSizeBelowZeroIsARangeError) {
  for (std::size_t which : {0u, 1u}) {
    try {
      Unpack(TreeDeclaring(which, -1));
      FAIL() << "unpacked with member " << which << " sized -1";
    } catch (const rtl::ERangeError& e) {
      EXPECT_EQ(e.Message(), "Range check error");
    }
  }
}

TEST(ObjectPackageTest, DamagedMemberDataFailsWithTheZlibError) {
  std::vector<PackageMember> members = TreeMembers();
  members[0].stored[0] ^= 0xFF;  // no longer a zlib header
  try {
    Unpack(ObjectPackage(members));
    FAIL() << "unpacked";
  } catch (const rtl::EZlibError& e) {
    EXPECT_EQ(e.Message(), "Error");
  }
}

// The search itself: a header counts at the start or right after a zero byte, and only when it
// lies wholly inside the bytes.
TEST(MemberSearchTest, FindsTheFirstHeaderAtTheStartOrAfterAZeroByte) {
  struct Case {
    std::string bytes;
    std::size_t from;
    std::optional<std::size_t> data;
  };
  const std::vector<Case> cases = {
      {"Ab.MSKxx"s, 0, 6},
      {"xAb.msk\0Ab.msk"s, 0, 14},
      {"xAb.msk\0Ab.msk"s, 1, 7},
      {"\0\0Ab.msk"s, 0, 8},
      {"x\0ab.msk\0Ab.ms"s, 0, std::nullopt},
      {"x\0Ab.msk\0"s, 3, std::nullopt},
      {"x\0"s, 0, std::nullopt},
      {""s, 0, std::nullopt},
      {"Ab.msk"s, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    const Bytes bytes = ToBytes(c.bytes);
    EXPECT_EQ(lod::FindMemberData(bytes, c.from, "Ab", ".msk"), c.data) << c.bytes << " from " << c.from;
  }
}

TEST(MemberSearchTest, ExtensionsCompareWithoutLetterCase) {
  EXPECT_TRUE(os::SameTextInUserLocale(".MsK", ".msk"));
  EXPECT_TRUE(os::SameTextInUserLocale(".TXT", ".txt"));
  EXPECT_FALSE(os::SameTextInUserLocale(".msg", ".msk"));
  EXPECT_FALSE(os::SameTextInUserLocale(std::string_view(".ms\0", 4), ".msk"));
  EXPECT_FALSE(os::SameTextInUserLocale(".ms", ".msk"));
}

}  // namespace object_package_test
