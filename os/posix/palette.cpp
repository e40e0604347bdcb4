// GDI's logical palettes emulated as a table of entry lists behind made-up handles. GDI takes
// any count its description can carry, 0 and more than 256 included, and so does this.

#include "os/posix/palette.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "os/os.h"

namespace os {

namespace {

// Each function below holds the lock while it uses the map or the counter, so threads can create,
// read and release palettes at the same time.
struct PaletteTable {
  std::mutex lock;
  std::map<PaletteHandle, std::vector<PaletteEntry>> palettes;
  // Starts at 1 because 0 is the answer of a failed create. Releasing does not step it back, so a
  // released handle does not name the next palette created.
  PaletteHandle nextHandle = 1;
};

PaletteTable& Table() {
  static PaletteTable table;
  return table;
}

}  // namespace

PaletteHandle CreatePaletteFromEntries(const PaletteEntry* entries, std::uint32_t count) {
  // A null pointer is accepted with a count of 0 and gives an empty palette with a handle of its
  // own.
  if ((entries == nullptr && count != 0) || count > kMaxPaletteDescriptionEntries) {
    SetLastErrorCode(EINVAL);
    return 0;
  }
  PaletteTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const PaletteHandle handle = table.nextHandle++;
  table.palettes.emplace(
      handle, count == 0 ? std::vector<PaletteEntry>() : std::vector<PaletteEntry>(entries, entries + count));
  return handle;
}

std::uint32_t ReadPaletteEntries(PaletteHandle palette, std::uint32_t start, std::uint32_t count, PaletteEntry* out) {
  PaletteTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const auto found = table.palettes.find(palette);
  if (found == table.palettes.end()) {
    SetLastErrorCode(EINVAL);
    return 0;
  }
  const std::vector<PaletteEntry>& entries = found->second;
  // A null out asks for the size alone; start and count are ignored.
  if (out == nullptr) return static_cast<std::uint32_t>(entries.size());
  // Also keeps the unsigned subtraction below from wrapping. Unlike an unknown handle, a start
  // past the end sets no error.
  if (start >= entries.size()) return 0;
  const std::size_t available = entries.size() - start;
  // Of 16 entries, start 10 and count 20 copy the last 6.
  const std::size_t copied = count < available ? count : available;
  for (std::size_t i = 0; i < copied; ++i) out[i] = entries[start + i];
  return static_cast<std::uint32_t>(copied);
}

bool ReleasePalette(PaletteHandle palette) {
  PaletteTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  if (table.palettes.erase(palette) == 0) {
    SetLastErrorCode(EINVAL);
    return false;
  }
  return true;
}

namespace posix {

std::size_t LivePaletteCount() {
  PaletteTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.palettes.size();
}

}  // namespace posix

}  // namespace os
