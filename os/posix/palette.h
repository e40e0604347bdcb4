#pragma once
// What only the POSIX palette emulation can tell: how many palettes are alive, so that a
// test can see a palette released exactly once.

#include <cstddef>

namespace os::posix {

std::size_t LivePaletteCount();

}  // namespace os::posix
