// A declared member size far beyond what a small package can hold fails as soon as the member's
// stream ends, without first making room for that size: the address-space limit from the
// shell's ulimit would otherwise turn it into "Out of memory".

#include <gtest/gtest.h>

#include "../tool_fixture.h"
#include "archive_reader.h"
#include "object_package_builder.h"
#include "sanitizers.h"

namespace object_size_limit_test {

using namespace testing_support;

class ObjectSizeLimitTest : public ToolFixture {};

TEST_F(ObjectSizeLimitTest, ASizeOfTwoGiBFailsWithoutAllocatingIt) {
  if (testing_support::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit allows";
  }
  for (const std::size_t member : {0u, 1u, 2u}) {
    std::vector<PackageMember> members = {Member("Tree.def", ToBytes("DEF data")), Member("Tree.msk", ToBytes("mask")),
                                          Member("Tree.txt", ToBytes("line"))};
    members[member].declaredSize = 0x7FFFFFFF;
    PutInput("Tree.obj", ObjectPackage(members));
    const ProcessResult result =
        RunProcess("/bin/sh", {"-c", "ulimit -v 204800 && exec \"$0\" /Silent Tree.obj", Tool()}, WorkFolder());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError.rfind("The object package's ", 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find(" member unpacks to fewer than the 2147483647 bytes"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(ReadArchive().count, 0);
  }
}

}  // namespace object_size_limit_test
