/*
 * Builds a complete PNG file in a byte vector, from palette indexes or from three-byte pixels.
 * Both public functions take the same path: they check the size and the buffer length, have
 * NewEncoder set up a libspng context that writes to the vector through AppendToFile, and let
 * EncodeRows feed it row by row. The header, and the palette of an indexed picture, must be set
 * before the first row, because they precede the pixels in the file.
 */
#include "graphics/png/png_writer.h"

#include <spng.h>

#include <memory>
#include <optional>
#include <string>

#include "graphics/png/png_error.h"
#include "rtl/checked_size.h"

namespace graphics {

namespace {

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

void Check(int spngError) {
  if (spngError != 0) RaisePngError(spngError);
}

// Libspng calls this with `user` as given to spng_set_png_stream. No C++ exception may unwind
// through its C code, so a failed insert is turned into an error code that ends the encode.
int AppendToFile(spng_ctx*, void* user, void* bytes, std::size_t length) {
  auto& file = *static_cast<std::vector<std::uint8_t>*>(user);
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  try {
    file.insert(file.end(), first, first + length);
  } catch (...) {
    return SPNG_IO_ERROR;
  }
  return 0;
}

// Runs before CheckLength, so that an empty picture is refused with its size in the message.
void RefuseEmpty(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) {
    rtl::Raise<EPngError>("a PNG file cannot hold a picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels");
  }
}

// An encoder that writes into `file`, its header set for 8-bit rows of the colour type.
Context NewEncoder(std::vector<std::uint8_t>& file, std::uint32_t width, std::uint32_t height,
                   std::uint8_t colourType) {
  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) rtl::RaiseOutOfMemory();
  // The context keeps the address of `file`, so the vector must outlive it; both callers declare
  // the vector first.
  Check(spng_set_png_stream(context.get(), AppendToFile, &file));
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = colourType;
  Check(spng_set_ihdr(context.get(), &ihdr));
  return context;
}

void CheckLength(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                 std::int64_t bytesPerPixel) {
  // Multiplied in two checked steps, so a size that is too large gives no result instead of
  // wrapping round. For 10 x 4 pixels of three bytes, the row is 30 and the size 120; a buffer of
  // any other length is refused, which keeps the row pointers inside it.
  const std::optional<std::int64_t> row = rtl::CheckedImageSize(width, bytesPerPixel);
  const std::optional<std::int64_t> size = row ? rtl::CheckedImageSize(*row, height) : std::nullopt;
  if (!size || pixels.size() != static_cast<std::size_t>(*size)) rtl::RaiseRangeError();
}

// The rows one by one, each through `row` (which may swap channels into its own buffer): the
// encoder never holds a second copy of the picture.
template <class RowOf>
void EncodeRows(spng_ctx* context, std::uint32_t height, std::size_t rowBytes, RowOf row) {
  // Progressive mode takes no pixels here, only starts the encode; the finalize flag has the end
  // of the file written after the last row.
  Check(spng_encode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
  for (std::uint32_t y = 0; y < height; ++y) {
    const int result = spng_encode_row(context, row(y), rowBytes);
    // SPNG_EOI is how the last row reports success; on an earlier row it goes to Check as an
    // error.
    if (result == SPNG_EOI && y + 1 == height) return;
    Check(result);
  }
  // Reached only if the encoder took all the rows without reporting the end, so an unfinished file
  // is not returned.
  rtl::RaiseRangeError();
}

}  // namespace

std::vector<std::uint8_t> IndexedPngFile(std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> indexes,
                                         std::span<const std::uint8_t> paletteTriples) {
  RefuseEmpty(width, height);
  CheckLength(indexes, width, height, 1);
  // Whole triples only, and at least one; the upper bound keeps the loop below inside the fixed
  // array plte.entries.
  if (paletteTriples.empty() || paletteTriples.size() % 3 != 0 || paletteTriples.size() / 3 > rtl::kMaxColourEntries) {
    rtl::RaiseRangeError();
  }
  std::vector<std::uint8_t> file;
  const Context context = NewEncoder(file, width, height, SPNG_COLOR_TYPE_INDEXED);
  spng_plte plte{};
  plte.n_entries = static_cast<std::uint32_t>(paletteTriples.size() / 3);
  for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
    plte.entries[i] = {paletteTriples[i * 3], paletteTriples[i * 3 + 1], paletteTriples[i * 3 + 2], 255};
  }
  Check(spng_set_plte(context.get(), &plte));
  EncodeRows(context.get(), height, width, [&](std::uint32_t y) { return indexes.data() + std::size_t{y} * width; });
  return file;
}

std::vector<std::uint8_t> RgbPngFile(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                     ChannelOrder order) {
  RefuseEmpty(width, height);
  CheckLength(pixels, width, height, 3);
  const std::size_t rowBytes = std::size_t{width} * 3;
  std::vector<std::uint8_t> file;
  const Context context = NewEncoder(file, width, height, SPNG_COLOR_TYPE_TRUECOLOR);
  // One row's buffer serves the whole picture, since each row is encoded before the next
  // overwrites it. It stays empty for RedGreenBlue, whose rows are read straight from `pixels`.
  std::vector<std::uint8_t> swapped(order == ChannelOrder::BlueGreenRed ? rowBytes : 0);
  EncodeRows(context.get(), height, rowBytes, [&](std::uint32_t y) {
    const std::uint8_t* row = pixels.data() + y * rowBytes;
    if (order == ChannelOrder::RedGreenBlue) return row;
    for (std::size_t i = 0; i < rowBytes; i += 3) {
      // Bytes 10, 20, 30 become 30, 20, 10.
      swapped[i] = row[i + 2];
      swapped[i + 1] = row[i + 1];
      swapped[i + 2] = row[i];
    }
    return static_cast<const std::uint8_t*>(swapped.data());
  });
  return file;
}

}  // namespace graphics
