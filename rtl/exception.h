#pragma once
// The failure family. Every failure carries its message and the code address at which it
// was raised, which the tool shows after " at ".

#include <cstdint>
#include <string>
#include <utility>

namespace rtl {

class Exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  virtual ~Exception() = default;

  const std::string& Message() const { return message_; }
  const void* Address() const { return address_; }
  void SetAddress(const void* address) { address_ = address; }

 private:
  std::string message_;
  const void* address_ = nullptr;
};

class EStreamError : public Exception {
  using Exception::Exception;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
// An open refused only because another open of the file keeps it out: it may succeed later.
class EFileInUse : public EFOpenError {
  using EFOpenError::EFOpenError;
};
class EOutOfMemory : public Exception {
  using Exception::Exception;
};
class ERangeError : public Exception {
  using Exception::Exception;
};
class EAssertionFailed : public Exception {
  using Exception::Exception;
};
class EZlibError : public Exception {
  using Exception::Exception;
};

inline constexpr const char* kReadErrorText = "Stream read error";
inline constexpr const char* kWriteErrorText = "Stream write error";
inline constexpr const char* kOutOfMemoryText = "Out of memory";
inline constexpr const char* kRangeErrorText = "Range check error";

// Throws E, recording the address of the call to Raise as the failure's address.
template <class E, class... Args>
[[noreturn, gnu::noinline]] void Raise(Args&&... args) {
  E failure(std::forward<Args>(args)...);
  failure.SetAddress(__builtin_return_address(0));
  throw failure;
}

// As Raise, with the address given by the caller (for failures raised on another's behalf).
template <class E>
[[noreturn]] void RaiseAt(E failure, const void* address) {
  failure.SetAddress(address);
  throw failure;
}

// "%s (%s, line %d)": the consistency check's text, the source name and the line.
std::string AssertionMessage(const std::string& text, const std::string& source, int line);

[[noreturn, gnu::noinline]] void RaiseAssertion(const std::string& text, const char* source, int line);
[[noreturn, gnu::noinline]] void RaiseReadError();
[[noreturn, gnu::noinline]] void RaiseWriteError();
[[noreturn, gnu::noinline]] void RaiseOutOfMemory();
[[noreturn, gnu::noinline]] void RaiseRangeError();

}  // namespace rtl
