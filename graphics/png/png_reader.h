#pragma once
// Reads a PNG file held whole in memory, through libspng. The header is read and checked when
// the reader is made, so that what decoding will allocate is known, and refused, before any
// pixel is decoded.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct spng_ctx;

namespace graphics {

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;
  bool interlaced = false;

  bool Indexed() const;
};

class PngReader {
 public:
  // Raises EPngError for a file that is no PNG file, whose header is damaged, or whose picture
  // is larger than its bytes can hold or than a picture of 2 GiB. The file's bytes stay the
  // caller's and must outlive the reader: libspng reads them in place.
  explicit PngReader(std::span<const std::uint8_t> file);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  const PngHeader& Header() const { return header_; }
  // Pixels x bytes per pixel: what DecodeIndexes (1) or DecodeRgb (3) fills.
  std::size_t DecodedSize(std::uint32_t bytesPerPixel) const;

  // An indexed picture's indexes, one byte per pixel whatever its bit depth, rows from the top.
  void DecodeIndexes(std::span<std::uint8_t> out);
  // Any picture as red, green, blue, one byte each, rows from the top: grey repeated, alpha and
  // transparency dropped, 16-bit samples cut to their high byte, no gamma applied.
  void DecodeRgb(std::span<std::uint8_t> out);
  // An indexed picture's palette, read by the decode: red, green, blue for each colour it has.
  std::vector<std::uint8_t> PaletteTriples() const;

 private:
  struct ContextFree {
    void operator()(spng_ctx* context) const;
  };
  void DecodeImage(std::span<std::uint8_t> out, int format);
  void ReadToEnd();

  std::unique_ptr<spng_ctx, ContextFree> context_;
  PngHeader header_;
};

}  // namespace graphics
