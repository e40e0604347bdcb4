#pragma once
// Size arithmetic on values that come from outside: an overflow gives no result instead of
// a wrapped one, and the caller decides which failure that is.

#include <concepts>
#include <optional>

namespace support {

template <std::integral T>
std::optional<T> CheckedAdd(T a, T b) {
  T sum{};
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

template <std::integral T>
std::optional<T> CheckedMul(T a, T b) {
  T product{};
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

}  // namespace support
