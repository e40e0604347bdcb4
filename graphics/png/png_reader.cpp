#include "graphics/png/png_reader.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "graphics/png/png_error.h"
#include "rtl/checked_size.h"

namespace graphics {

namespace {

// Deflate packs at most about 1032 bytes into one, so a file holds at most this many bytes of
// filtered rows for each of its own bytes: more is a header no pixel data can back.
constexpr std::uint64_t kMostDeflateRatio = 1032;
// Room for what libspng inflates and keeps of the ancillary chunks (text, colour profiles),
// beyond the file's own bytes: far above the largest profiles and metadata packets in use.
constexpr std::size_t kAncillaryRoom = std::size_t{8} << 20;

std::uint32_t SamplesPerPixel(std::uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
  }
}

std::string SizeText(const PngHeader& header) {
  return std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
}

// The filtered rows' bytes without interlacing, each row with its filter byte; an interlaced
// picture has a few more. No result when 64 bits cannot hold it.
std::optional<std::uint64_t> FilteredRowBytes(const PngHeader& header) {
  const std::uint64_t rowBits = std::uint64_t{header.width} * header.bitDepth * SamplesPerPixel(header.colourType);
  return rtl::CheckedMul<std::uint64_t>((rowBits + 7) / 8 + 1, header.height);
}

void CheckSizes(const PngHeader& header, std::size_t fileBytes) {
  const std::int64_t bytesPerPixel = header.Indexed() ? 1 : 3;
  const std::optional<std::int64_t> pixels = rtl::CheckedImageSize(header.width, header.height);
  if (!pixels || !rtl::CheckedImageSize(*pixels, bytesPerPixel)) {
    rtl::Raise<EPngError>("the picture, " + SizeText(header) + ", is too large for a picture entry");
  }
  const std::optional<std::uint64_t> filtered = FilteredRowBytes(header);
  if (!filtered || *filtered / kMostDeflateRatio > fileBytes) {
    rtl::Raise<EPngError>("the file's " + std::to_string(fileBytes) + " bytes cannot hold a picture of " +
                          SizeText(header) + " (it is damaged)");
  }
}

// Sub-byte indexes, packed from the high bits down and each row starting on a byte, as one
// byte each.
void UnpackIndexes(std::span<const std::uint8_t> packed, const PngHeader& header, std::span<std::uint8_t> out) {
  const unsigned depth = header.bitDepth;
  const unsigned mask = (1u << depth) - 1;
  const std::size_t rowBytes = packed.size() / header.height;
  for (std::size_t y = 0; y < header.height; ++y) {
    const std::uint8_t* row = packed.data() + y * rowBytes;
    std::uint8_t* target = out.data() + y * header.width;
    for (std::size_t x = 0; x < header.width; ++x) {
      const std::size_t bit = x * depth;
      target[x] = static_cast<std::uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & mask);
    }
  }
}

void Check(int spngError) {
  if (spngError != 0) RaisePngError(spngError);
}

// A file shorter than the signature would read as cut short; one that does not start as a
// PNG file is no PNG file, however short.
void RefuseOtherFiles(std::span<const std::uint8_t> file) {
  constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.empty()) rtl::Raise<EPngError>("the file is empty");
  const std::size_t compared = std::min(file.size(), kSignature.size());
  if (!std::equal(file.begin(), file.begin() + compared, kSignature.begin())) RaisePngError(SPNG_ESIGNATURE);
}

}  // namespace

bool PngHeader::Indexed() const { return colourType == SPNG_COLOR_TYPE_INDEXED; }

void PngReader::ContextFree::operator()(spng_ctx* context) const { spng_ctx_free(context); }

PngReader::PngReader(std::span<const std::uint8_t> file) : context_(spng_ctx_new(0)) {
  if (!context_) rtl::RaiseOutOfMemory();
  RefuseOtherFiles(file);
  // libspng bounds a compressed chunk's inflated size by the chunk limit too, not only its
  // length: a limit of the file's size refused small pictures with a large profile or text.
  const std::size_t limit = file.size() + kAncillaryRoom;
  Check(spng_set_chunk_limits(context_.get(), std::min<std::size_t>(limit, rtl::kMaxImageSize), limit));
  // A record's width and height are signed 32-bit numbers.
  Check(spng_set_image_limits(context_.get(), rtl::kMaxImageSize, rtl::kMaxImageSize));
  Check(spng_set_crc_action(context_.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR));
  Check(spng_set_png_buffer(context_.get(), file.data(), file.size()));
  spng_ihdr ihdr{};
  Check(spng_get_ihdr(context_.get(), &ihdr));
  header_ = PngHeader{ihdr.width, ihdr.height, ihdr.bit_depth, ihdr.color_type, ihdr.interlace_method != 0};
  CheckSizes(header_, file.size());
}

PngReader::~PngReader() = default;

std::size_t PngReader::DecodedSize(std::uint32_t bytesPerPixel) const {
  return std::size_t{header_.width} * header_.height * bytesPerPixel;
}

void PngReader::DecodeImage(std::span<std::uint8_t> out, int format) {
  Check(spng_decode_image(context_.get(), out.data(), out.size(), format, 0));
  ReadToEnd();
}

// libspng stops after the last pixel; the chunks after it are read too, so that a file cut off
// there, or damaged there, is not taken for whole.
void PngReader::ReadToEnd() { Check(spng_decode_chunks(context_.get())); }

void PngReader::DecodeIndexes(std::span<std::uint8_t> out) {
  if (!header_.Indexed() || out.size() != DecodedSize(1)) rtl::RaiseRangeError();
  if (header_.bitDepth == 8) {
    DecodeImage(out, SPNG_FMT_PNG);
    return;
  }
  std::size_t packedSize = 0;
  Check(spng_decoded_image_size(context_.get(), SPNG_FMT_PNG, &packedSize));
  // Zeroed: the passes of an interlaced picture are merged into it bit by bit.
  std::vector<std::uint8_t> packed(packedSize);
  DecodeImage(packed, SPNG_FMT_PNG);
  UnpackIndexes(packed, header_, out);
}

void PngReader::DecodeRgb(std::span<std::uint8_t> out) {
  if (out.size() != DecodedSize(3)) rtl::RaiseRangeError();
  DecodeImage(out, SPNG_FMT_RGB8);
}

std::vector<std::uint8_t> PngReader::PaletteTriples() const {
  spng_plte plte{};
  if (spng_get_plte(context_.get(), &plte) != 0) return {};
  std::vector<std::uint8_t> triples;
  triples.reserve(std::size_t{plte.n_entries} * 3);
  for (std::uint32_t i = 0; i < plte.n_entries && i < rtl::kMaxColourEntries; ++i) {
    triples.insert(triples.end(), {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
  }
  return triples;
}

}  // namespace graphics
