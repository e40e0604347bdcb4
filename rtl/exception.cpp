/*
 * Builds the common failures and throws them through RaiseAt. Each raising function reads its own
 * return address and is kept from being inlined, so the recorded address lies in the code that
 * called it.
 */
#include "rtl/exception.h"

namespace rtl {

std::string AssertionMessage(const std::string& text, const std::string& source, int line) {
  const std::string shown = text.empty() ? "Assertion failure" : text;
  return shown + " (" + source + ", line " + std::to_string(line) + ")";
}

void RaiseAssertion(const std::string& text, const char* source, int line) {
  RaiseAt(EAssertionFailed(AssertionMessage(text, source, line)), __builtin_return_address(0));
}

void RaiseReadError() { RaiseAt(EReadError(kReadErrorText), __builtin_return_address(0)); }

void RaiseWriteError() { RaiseAt(EWriteError(kWriteErrorText), __builtin_return_address(0)); }

void RaiseOutOfMemory() { RaiseAt(EOutOfMemory(kOutOfMemoryText), __builtin_return_address(0)); }

void RaiseRangeError() { RaiseAt(ERangeError(kRangeErrorText), __builtin_return_address(0)); }

}  // namespace rtl
