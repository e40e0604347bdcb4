#pragma once

#include <exception>
#include <string>

namespace app {

// Upper-case hexadecimal without prefix or leading zeros.
std::string HexAddress(const void* address);

// The text the user sees for a failure: its message, " at " and the address where it was
// raised. Failures from outside our family (allocation failures among them) get a text too.
// The drop and add show this text as it always was: a path the failure names is left out.
std::string DescribeFailure(const std::exception_ptr& failure);

// For tools that name the failing item instead of a code address: the message, after the
// quoted path of the file or folder it is about when the failure names one.
std::string FailureMessage(const std::exception_ptr& failure);

// Lets allocation failures report where they happened.
void InstallOutOfMemoryHandler();

}  // namespace app
