#pragma once
// The POSIX side knows no locale of the Windows kind: where Windows ignores letter case, the
// ASCII letters A to Z alone are folded.

#include <algorithm>
#include <string_view>

namespace os::posix {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace os::posix
