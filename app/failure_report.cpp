/*
 * Turns a caught exception into text for the user, with either a code address or a path to say
 * where it belongs. FactsOf rethrows it to learn its type and gathers message, address and path;
 * the two public functions choose which of these to show. Allocation failures carry no address, so
 * the handler set by InstallOutOfMemoryHandler notes one beforehand.
 */
#include "app/failure_report.h"

#include <cstdint>
#include <new>

#include "app/printable_name.h"
#include "rtl/exception.h"
#include "support/os_error.h"

namespace app {

namespace {

const void* lastAllocationFailure = nullptr;

[[gnu::noinline]] void OnOutOfMemory() {
  // The return address lies in the code that called this handler; inlining would make it that of
  // some other function.
  lastAllocationFailure = __builtin_return_address(0);
  throw std::bad_alloc();
}

std::string WithAddress(const std::string& message, const void* address) {
  return message + " at " + HexAddress(address);
}

}  // namespace

std::string HexAddress(const void* address) {
  static const char kDigits[] = "0123456789ABCDEF";
  auto value = reinterpret_cast<std::uintptr_t>(address);
  std::string text;
  // The body runs at least once, so a null address gives "0" and not an empty text.
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

namespace {

struct FailureFacts {
  std::string message;
  const void* address;
  std::string path = {};
};

FailureFacts FactsOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const support::EOSError& e) {
    return {e.Message(), e.Address(), e.Path};
  } catch (const rtl::Exception& e) {
    return {e.Message(), e.Address()};
  } catch (const std::bad_alloc&) {
    // This must stand before std::exception, its base class, which would otherwise catch it and
    // lose the noted address.
    return {rtl::kOutOfMemoryText, lastAllocationFailure};
  } catch (const std::exception& e) {
    return {e.what(), nullptr};
  } catch (...) {
    return {"Unknown failure", nullptr};
  }
}

}  // namespace

std::string DescribeFailure(const std::exception_ptr& failure) {
  const FailureFacts facts = FactsOf(failure);
  return WithAddress(facts.message, facts.address);
}

std::string FailureMessage(const std::exception_ptr& failure) {
  const FailureFacts facts = FactsOf(failure);
  return facts.path.empty() ? facts.message : "\"" + PrintableName(facts.path) + "\": " + facts.message;
}

void InstallOutOfMemoryHandler() { std::set_new_handler(OnOutOfMemory); }

}  // namespace app
