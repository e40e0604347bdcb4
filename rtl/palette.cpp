#include "rtl/palette.h"

namespace rtl {

TOwnedPalette& TOwnedPalette::operator=(TOwnedPalette&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

os::PaletteHandle TOwnedPalette::Release() {
  const os::PaletteHandle handle = handle_;
  handle_ = 0;
  return handle;
}

void TOwnedPalette::Reset(os::PaletteHandle handle) {
  if (handle == handle_) return;
  // A failed release leaves nothing to do: the handle is not ours to use any more either way.
  if (handle_ != 0) os::ReleasePalette(handle_);
  handle_ = handle;
}

std::vector<os::PaletteEntry> PaletteEntriesOf(os::PaletteHandle palette) {
  if (palette == 0) return {};
  std::vector<os::PaletteEntry> entries(os::kMaxPaletteEntries);
  const std::uint32_t count = os::ReadPaletteEntries(palette, 0, os::kMaxPaletteEntries, entries.data());
  entries.resize(count);
  return entries;
}

}  // namespace rtl
