#include "app/failure_report.h"

#include <cstdint>
#include <new>

#include "rtl/exception.h"

namespace app {

namespace {

const void* lastAllocationFailure = nullptr;

[[gnu::noinline]] void OnOutOfMemory() {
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
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

std::string DescribeFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const rtl::Exception& e) {
    return WithAddress(e.Message(), e.Address());
  } catch (const std::bad_alloc&) {
    return WithAddress(rtl::kOutOfMemoryText, lastAllocationFailure);
  } catch (const std::exception& e) {
    return WithAddress(e.what(), nullptr);
  } catch (...) {
    return WithAddress("Unknown failure", nullptr);
  }
}

void InstallOutOfMemoryHandler() { std::set_new_handler(OnOutOfMemory); }

}  // namespace app
