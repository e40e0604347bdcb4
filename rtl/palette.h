#pragma once
// A palette handle with one owner, released when the owner lets it go.

#include <vector>

#include "os/os.h"

namespace rtl {

class TOwnedPalette {
 public:
  TOwnedPalette() = default;
  explicit TOwnedPalette(os::PaletteHandle handle) : handle_(handle) {}
  ~TOwnedPalette() { Reset(); }
  TOwnedPalette(TOwnedPalette&& other) noexcept : handle_(other.Release()) {}
  TOwnedPalette& operator=(TOwnedPalette&& other) noexcept;
  TOwnedPalette(const TOwnedPalette&) = delete;
  TOwnedPalette& operator=(const TOwnedPalette&) = delete;

  os::PaletteHandle Get() const { return handle_; }
  // Gives the handle up without releasing it.
  os::PaletteHandle Release();
  // Releases the handle held and takes the new one (0 for none).
  void Reset(os::PaletteHandle handle = 0);

 private:
  os::PaletteHandle handle_ = 0;
};

// Every entry of the palette; none for a handle of 0.
std::vector<os::PaletteEntry> PaletteEntriesOf(os::PaletteHandle palette);

}  // namespace rtl
