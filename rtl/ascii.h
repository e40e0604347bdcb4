#pragma once
// Case folding of the ASCII letters A to Z only, as switches, extensions and names compare.

#include <algorithm>
#include <string>
#include <string_view>

namespace rtl {

constexpr unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
constexpr unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

inline bool SameTextAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(static_cast<unsigned char>(x)) == LowerAscii(static_cast<unsigned char>(y));
         });
}

inline std::string UpperCaseAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace rtl
