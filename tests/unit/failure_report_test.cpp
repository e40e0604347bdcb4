/*
 * Checks the texts made from failures: DescribeFailure adds the address of the raise to the
 * message, and FailureMessage puts the path of an OS failure in front of it. Shown raises a
 * failure, catches it and hands it to one of the two functions as an exception_ptr, so exceptions
 * of unrelated types take the same route. Describe is the short form for DescribeFailure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <regex>

#include "app/failure_report.h"
#include "lod/archive/lod_exception.h"
#include "rtl/exception.h"
#include "support/os_error.h"

namespace failure_report_test {

// What `show` makes of the failure `raise` raises.
std::string Shown(auto&& raise, std::string (*show)(const std::exception_ptr&) = app::DescribeFailure) {
  try {
    raise();
  } catch (...) {
    // The exception can be picked up just while its handler runs, so the text is made here. If
    // nothing is raised, the empty string returned below does not fit the expected texts.
    return show(std::current_exception());
  }
  return "";
}

std::string Describe(auto&& raise) { return Shown(raise); }

TEST(HexAddressTest, UpperCaseWithoutPrefixOrLeadingZeros) {
  EXPECT_EQ(app::HexAddress(nullptr), "0");
  EXPECT_EQ(app::HexAddress(reinterpret_cast<const void*>(0x4A3BC0)), "4A3BC0");
  EXPECT_EQ(app::HexAddress(reinterpret_cast<const void*>(0xF)), "F");
}

TEST(DescribeFailureTest, EveryFailureGetsItsMessageAndAnAddress) {
  // The dot does not match line breaks, so this form suits one-line messages and not the OS
  // messages, which contain "\r\n".
  const std::regex form(".+ at [0-9A-F]+");
  const std::string assertion =
      Describe([] { rtl::RaiseAssertion("File name length must not exceed 15 symbols", "Lod", 473); });
  EXPECT_EQ(assertion.rfind("File name length must not exceed 15 symbols (Lod, line 473) at ", 0), 0u) << assertion;
  EXPECT_TRUE(std::regex_match(assertion, form));
  // The form above would accept a bare "0", which is what a null address prints as, so that
  // outcome is ruled out separately.
  EXPECT_NE(assertion, "File name length must not exceed 15 symbols (Lod, line 473) at 0");

  EXPECT_EQ(Describe([] { throw std::bad_alloc(); }).rfind("Out of memory at ", 0), 0u);
  EXPECT_EQ(Describe([] { rtl::Raise<lod::ELodException>("broken"); }).rfind("broken at ", 0), 0u);
  // An int has neither a message nor an address of its own, yet must still give the full form.
  EXPECT_TRUE(std::regex_match(Describe([] { throw 42; }), form));
}

TEST(DescribeFailureTest, AddressIsWhereTheFailureWasRaised) {
  const void* first = nullptr;
  const void* second = nullptr;
  // The two raises must stay separate calls in the source; moved into one loop or helper, they
  // would share a call site and the last check would fail.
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

// The companion tool names the file or folder an OS failure was about, before the message the
// system gives; the drop keeps that message as it always read.
TEST(FailureMessageTest, NamesThePathOfAnOSFailureAndOnlyThen) {
  const std::string full = "System Error.  Code: 28.\r\nNo space left on device";
  // The path is quoted and followed by ": ". Its backslashes stay single, while the control byte
  // 0x1B is spelled out as the four characters \x1B, so it does not reach a terminal as an escape
  // sequence.
  const struct {
    const char* name;
    std::function<void()> raise;
    std::string message;
  } cases[] = {
      {"a named folder", [&] { rtl::Raise<support::EOSError>(full, 28u, "C:\\a.lod Backup\\"); },
       "\"C:\\a.lod Backup\\\": " + full},
      {"a name with a control byte", [&] { rtl::Raise<support::EOSError>(full, 28u, "out\\a\x1B[2J.txt"); },
       "\"out\\a\\x1B[2J.txt\": " + full},
      {"no path", [&] { rtl::Raise<support::EOSError>(full, 28u); }, full},
      {"not an OS failure", [] { rtl::Raise<lod::ELodException>("broken"); }, "broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(c.raise, app::FailureMessage), c.message);
  }
  // The same failure with a path goes through DescribeFailure here: the text must begin with the
  // system message itself, with no path before it.
  const std::string dropText = Describe([&] { rtl::Raise<support::EOSError>(full, 28u, "C:\\a.lod Backup\\"); });
  EXPECT_EQ(dropText.rfind(full + " at ", 0), 0u) << dropText;
}

}  // namespace failure_report_test
