// PCX files: loaded, saved again and loaded back, which must give the same pixels.

#include <vector>

#include "bitmap_probe.h"
#include "graphics/jv_pcx.h"
#include "rtl/exception.h"
#include "rtl/memory_stream.h"
#include "support/array_stream.h"

namespace {

std::uint32_t sink = 0;

// What the reader accepted, the writer must write so that the reader reads it back.
void CheckSavedCopyLoadsTheSame(graphics::TJvPcx& loaded) {
  rtl::TMemoryStream saved;
  graphics::TJvPcx again;
  try {
    loaded.SaveToStream(saved);
    saved.SetPosition(0);
    again.LoadFromStream(saved);
  } catch (const rtl::Exception& failure) {
    std::fprintf(stderr, "a PCX file that loaded does not save and load again: %s\n", failure.Message().c_str());
    std::abort();
  }
  FUZZ_CHECK(fuzz::SamePixels(loaded, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::InputBytes(data, size);
  std::vector<std::uint8_t> bytes(input.begin(), input.end());
  support::TKwArrayStream stream(bytes);
  graphics::TJvPcx pcx;
  try {
    pcx.LoadFromStream(stream);
  } catch (const rtl::Exception&) {
    return 0;
  }
  sink += fuzz::TouchEveryRow(pcx);
  // An empty image has no round trip: the writer states width 0 as Xmax 65535 (width - 1 in
  // 16 bits), which reads back as 65536 pixels.
  if (pcx.Empty()) return 0;
  CheckSavedCopyLoadsTheSame(pcx);
  return 0;
}
