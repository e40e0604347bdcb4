/*
 * Converts picture records to PNG files and back: one byte per pixel pairs with an indexed PNG and
 * its palette, three bytes with RGB. In both directions a TPictureLayout locates the pixels and
 * palette inside the record's single array.
 */
#include "lod/png/picture_png.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/png/png_reader.h"
#include "graphics/png/png_writer.h"

namespace lod {

namespace {

// The record keeps 24-bit pixels as blue, green, red.
void SwapRedAndBlue(std::span<std::uint8_t> pixels) {
  // Adding to i, not subtracting from the size, keeps an empty span from wrapping the unsigned
  // bound.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
}

}  // namespace

support::TByteDynArray PngFileOfRecord(const support::TByteDynArray& record) {
  // Raises on an inconsistent header, so the casts below never see a negative side.
  const TPictureLayout layout = PictureLayoutOf(record);
  const auto width = static_cast<std::uint32_t>(layout.width);
  const auto height = static_cast<std::uint32_t>(layout.height);
  if (layout.bytesPerPixel == 1) {
    return graphics::IndexedPngFile(width, height, PixelsOf(record, layout), PaletteOf(record, layout));
  }
  // The record is const, so the writer is told its channel order instead of the pixels being
  // swapped.
  return graphics::RgbPngFile(width, height, PixelsOf(record, layout), graphics::ChannelOrder::BlueGreenRed);
}

TPictureRecord RecordOfPngFile(std::span<const std::uint8_t> file) {
  graphics::PngReader reader(file);
  const graphics::PngHeader& header = reader.Header();
  // The reader has checked that the pixels fit 2 GiB, so each side fits 31 bits.
  const TPictureLayout layout{static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height),
                              header.Indexed() ? 1 : 3};
  TPictureRecord record = NewPictureRecord(layout);
  const std::span<std::uint8_t> pixels = PixelsOf(record.Data, layout);
  if (header.Indexed()) {
    reader.DecodeIndexes(pixels);
    const std::vector<std::uint8_t> palette = reader.PaletteTriples();
    const std::span<std::uint8_t> target = PaletteOf(record.Data, layout);
    // A PNG palette may be short: 16 colours fill 48 bytes, and the other 720 keep the zeros from
    // NewPictureRecord.
    std::copy_n(palette.begin(), std::min(palette.size(), target.size()), target.begin());
  } else {
    reader.DecodeRgb(pixels);
    SwapRedAndBlue(pixels);
  }
  return record;
}

}  // namespace lod
