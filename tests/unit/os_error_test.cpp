/*
 * Checks how a failed OS call becomes an EOSError: its code, its message and the address it is
 * raised for. The tests set the last error, make RaiseHere or CheckHere fail, and catch the
 * exception through Raised. StartOf and LiesIn then decide whether the recorded address belongs to
 * the calling function and not to the library. The last error has to be set directly before the
 * raising call, since that is where the code is taken from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "os/os.h"
#include "rtl/sys_error.h"
#include "support/os_error.h"

namespace os_error_test {

using support::EOSError;

// Kept out of line so that it has an address range of its own for LiesIn to test.
[[gnu::noinline]] void RaiseHere() { support::RaiseOSError(); }

// The addition keeps the call from becoming a jump, which would lose this frame.
[[gnu::noinline]] std::intptr_t CheckHere(std::intptr_t value) { return support::CheckOSResult(value) + 1; }

// Goes through an integer because a direct cast from a function pointer to an object pointer is
// only conditionally supported in C++.
const char* StartOf(auto* function) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(function));
}

// Generous for an unoptimised, instrumented build, yet far smaller than any distance to
// the library's code in another object file.
constexpr std::ptrdiff_t kSmallFunction = 512;

// A return address lies behind the call instruction, so it is strictly greater than the function's
// start.
bool LiesIn(const void* address, const char* start) {
  const auto* at = static_cast<const char*>(address);
  return at > start && at - start < kSmallFunction;
}

// What the call raised; an empty failure, which no check accepts, when it raised nothing.
EOSError Raised(void (*call)()) {
  EOSError raised("", 0);
  try {
    call();
  } catch (const EOSError& e) {
    raised = e;
  }
  return raised;
}

TEST(OSErrorMessageTest, ZeroHasTheGenericTextOthersTheCodeAndTheOSText) {
  EXPECT_EQ(support::OSErrorMessage(0), "A call to an OS function failed");
  // Code 2, for example, gives "System Error.  Code: 2." and a line break, followed by the
  // system's own text.
  for (const std::uint32_t code : {std::uint32_t{2}, os::kErrorFileExists, os::kErrorPathNotFound}) {
    EXPECT_EQ(support::OSErrorMessage(code),
              "System Error.  Code: " + std::to_string(code) + ".\r\n" + rtl::SysErrorMessage(code));
  }
}

TEST(SysErrorMessageTest, IsTheOSTextWithoutTrailingBlanksControlBytesAndPeriods) {
  for (std::uint32_t code = 1; code < 40; ++code) {
    const std::string full = os::ErrorText(code);
    const std::string shown = rtl::SysErrorMessage(code);
    EXPECT_LE(shown.size(), 255u);
    // The shown text must be a prefix of the full one, so nothing is altered or removed inside it.
    EXPECT_EQ(full.compare(0, shown.size(), shown), 0) << code;
    if (!shown.empty()) {
      const auto last = static_cast<unsigned char>(shown.back());
      EXPECT_TRUE(last > 32 && last != '.') << code << ": " << shown;
    }
    // A longer text may also have lost characters to the 255 limit, so only texts within it must
    // have lost nothing but blanks, control bytes and periods.
    if (full.size() <= 255) {
      for (std::size_t i = shown.size(); i < full.size(); ++i) {
        const auto dropped = static_cast<unsigned char>(full[i]);
        EXPECT_TRUE(dropped <= 32 || dropped == '.') << code << ": " << full;
      }
    }
  }
}

TEST(RaiseOSErrorTest, CarriesTheLastErrorAndTheCallersAddress) {
  for (const std::uint32_t code : {std::uint32_t{0}, std::uint32_t{2}, os::kErrorFileExists}) {
    os::SetLastErrorCode(code);
    const EOSError e = Raised(RaiseHere);
    EXPECT_EQ(e.OSErrorCode, code);
    EXPECT_EQ(e.Message(), support::OSErrorMessage(code));
    EXPECT_TRUE(LiesIn(e.Address(), StartOf(&RaiseHere))) << e.Address();
  }
}

TEST(CheckOSResultTest, PassesNonZeroValuesThrough) {
  // Only zero means failure; -1 passes through like any other value.
  for (const std::intptr_t value : {std::intptr_t{1}, std::intptr_t{-1}, std::intptr_t{0x7FFFFFFF}}) {
    EXPECT_EQ(support::CheckOSResult(value), value);
  }
}

TEST(CheckOSResultTest, ZeroRaisesAtTheCallersAddress) {
  os::SetLastErrorCode(os::kErrorFileNotFound);
  // The lambda captures nothing, so it converts to the plain function pointer Raised takes. The
  // address must lie in CheckHere, the direct caller of CheckOSResult, not in the lambda.
  const EOSError e = Raised([] { CheckHere(0); });
  EXPECT_EQ(e.OSErrorCode, os::kErrorFileNotFound);
  EXPECT_EQ(e.Message(), support::OSErrorMessage(os::kErrorFileNotFound));
  EXPECT_TRUE(LiesIn(e.Address(), StartOf(&CheckHere))) << e.Address();
}

}  // namespace os_error_test
