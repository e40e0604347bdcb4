#include <gtest/gtest.h>

#include <new>
#include <regex>

#include "app/failure_report.h"
#include "lod/lod_exception.h"
#include "rtl/exception.h"
#include "support/os_error.h"

namespace failure_report_test {

std::string Describe(auto&& raise) {
  try {
    raise();
  } catch (...) {
    return app::DescribeFailure(std::current_exception());
  }
  return "";
}

TEST(HexAddressTest, UpperCaseWithoutPrefixOrLeadingZeros) {
  EXPECT_EQ(app::HexAddress(nullptr), "0");
  EXPECT_EQ(app::HexAddress(reinterpret_cast<const void*>(0x4A3BC0)), "4A3BC0");
  EXPECT_EQ(app::HexAddress(reinterpret_cast<const void*>(0xF)), "F");
}

TEST(DescribeFailureTest, EveryFailureGetsItsMessageAndAnAddress) {
  const std::regex form(".+ at [0-9A-F]+");
  const std::string assertion =
      Describe([] { rtl::RaiseAssertion("File name length must not exceed 15 symbols", "Lod", 473); });
  EXPECT_EQ(assertion.rfind("File name length must not exceed 15 symbols (Lod, line 473) at ", 0), 0u) << assertion;
  EXPECT_TRUE(std::regex_match(assertion, form));
  EXPECT_NE(assertion, "File name length must not exceed 15 symbols (Lod, line 473) at 0");

  EXPECT_EQ(Describe([] { throw std::bad_alloc(); }).rfind("Out of memory at ", 0), 0u);
  EXPECT_EQ(Describe([] { rtl::Raise<lod::ELodException>("broken"); }).rfind("broken at ", 0), 0u);
  EXPECT_TRUE(std::regex_match(Describe([] { throw 42; }), form));
}

TEST(DescribeFailureTest, AddressIsWhereTheFailureWasRaised) {
  const void* first = nullptr;
  const void* second = nullptr;
  try {
    rtl::RaiseReadError();
  } catch (const rtl::Exception& e) {
    first = e.Address();
  }
  try {
    rtl::RaiseReadError();
  } catch (const rtl::Exception& e) {
    second = e.Address();
  }
  EXPECT_NE(first, nullptr);
  EXPECT_NE(first, second);  // two call sites, two addresses
}

TEST(AssertionMessageTest, EmptyTextReadsAssertionFailure) {
  EXPECT_EQ(rtl::AssertionMessage("", "KwGraphics", 598), "Assertion failure (KwGraphics, line 598)");
  EXPECT_EQ(rtl::AssertionMessage("Bad", "Lod", 184), "Bad (Lod, line 184)");
}

}  // namespace failure_report_test
