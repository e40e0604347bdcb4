#pragma once
// Size arithmetic on values that come from outside, and the limits those sizes must keep. An
// overflow gives no result instead of a wrapped one, and the caller decides which failure
// that is.

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace rtl {

// The largest bitmap image, memory stream, picture and archive: what a signed 32-bit size can
// say (2 GiB less one byte).
inline constexpr std::int64_t kMaxImageSize = std::numeric_limits<std::int32_t>::max();
// Colours a palette, and so a BMP colour table, can hold.
inline constexpr std::uint32_t kMaxColourEntries = 256;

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

// a x b when it is at most kMaxImageSize, no result otherwise (negative factors included).
inline std::optional<std::int64_t> CheckedImageSize(std::int64_t a, std::int64_t b) {
  const std::optional<std::int64_t> size = CheckedMul(a, b);
  if (!size || *size < 0 || *size > kMaxImageSize) return std::nullopt;
  return size;
}

}  // namespace rtl
