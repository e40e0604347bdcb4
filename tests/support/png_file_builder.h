#pragma once
// PNG files laid out by hand for tests, with zlib's compress and crc32 alone: chunks with their
// checksums, rows packed as the bit depth says (filter 0, padding bits set), Adam7 passes for an
// interlaced picture. Independent of the code under test.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"

namespace testing_support {

struct PngImage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint8_t bitDepth = 8;
  std::uint8_t colourType = 3;  // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGBA
  bool interlaced = false;
  // Every sample of every pixel, rows from the top, each below 2 ^ bitDepth.
  std::vector<std::uint16_t> samples;
  // The PLTE chunk's data, red, green, blue triples; none when empty.
  Bytes palette;
  // Chunks put between the palette and the pixels, whole (see PngChunk).
  std::vector<Bytes> extraChunks;
};

inline std::uint32_t PngSamplesPerPixel(std::uint8_t colourType) {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

inline void PutBe32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline std::uint32_t GetBe32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | bytes.at(at + i);
  return value;
}

inline Bytes PngChunk(const std::string& type, const Bytes& data) {
  Bytes chunk;
  PutBe32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  PutBe32(chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}

inline const Bytes& PngSignature() {
  static const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return signature;
}

inline Bytes PngFromChunks(const std::vector<Bytes>& chunks) {
  Bytes file = PngSignature();
  for (const Bytes& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

inline Bytes PngHeaderChunk(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType,
                            bool interlaced = false) {
  Bytes data;
  PutBe32(data, width);
  PutBe32(data, height);
  data.insert(data.end(), {bitDepth, colourType, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
  return PngChunk("IHDR", data);
}

// One row of the pixels at x = first, first + step, ... of row y, with its filter byte 0.
inline void AppendPngRow(const PngImage& image, std::uint32_t y, std::uint32_t first, std::uint32_t step, Bytes& out) {
  const std::uint32_t channels = PngSamplesPerPixel(image.colourType);
  out.push_back(0);
  std::uint32_t bits = 0;
  std::uint32_t pending = 0;
  for (std::uint32_t x = first; x < image.width; x += step) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      const std::uint16_t sample = image.samples.at((std::size_t{y} * image.width + x) * channels + c);
      if (image.bitDepth == 16) {
        out.insert(out.end(), {static_cast<std::uint8_t>(sample >> 8), static_cast<std::uint8_t>(sample)});
        continue;
      }
      pending = (pending << image.bitDepth) | sample;
      bits += image.bitDepth;
      if (bits == 8) {
        out.push_back(static_cast<std::uint8_t>(pending));
        bits = pending = 0;
      }
    }
  }
  // Padding bits set, so that a reader that takes them for pixels shows it.
  if (bits != 0) out.push_back(static_cast<std::uint8_t>((pending << (8 - bits)) | ((1u << (8 - bits)) - 1)));
}

// The filtered rows of the picture, pass after pass when it is interlaced.
inline Bytes PngFilteredRows(const PngImage& image) {
  struct Pass {
    std::uint32_t x, y, dx, dy;
  };
  constexpr std::array<Pass, 7> kAdam7{
      {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  Bytes rows;
  if (!image.interlaced) {
    for (std::uint32_t y = 0; y < image.height; ++y) AppendPngRow(image, y, 0, 1, rows);
    return rows;
  }
  for (const Pass& pass : kAdam7) {
    if (pass.x >= image.width) continue;
    for (std::uint32_t y = pass.y; y < image.height; y += pass.dy) AppendPngRow(image, y, pass.x, pass.dx, rows);
  }
  return rows;
}

inline Bytes ZlibCompressed(const Bytes& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  Bytes packed(length);
  compress2(packed.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 6);
  packed.resize(length);
  return packed;
}

// The picture's chunks, the pixels' zlib stream split into IDAT chunks of at most `idatBytes`.
inline std::vector<Bytes> PngChunks(const PngImage& image, std::size_t idatBytes = 1 << 20) {
  std::vector<Bytes> chunks{
      PngHeaderChunk(image.width, image.height, image.bitDepth, image.colourType, image.interlaced)};
  if (!image.palette.empty()) chunks.push_back(PngChunk("PLTE", image.palette));
  chunks.insert(chunks.end(), image.extraChunks.begin(), image.extraChunks.end());
  const Bytes stream = ZlibCompressed(PngFilteredRows(image));
  for (std::size_t at = 0; at < stream.size(); at += idatBytes) {
    const std::size_t end = std::min(stream.size(), at + idatBytes);
    chunks.push_back(PngChunk("IDAT", Bytes(stream.begin() + at, stream.begin() + end)));
  }
  chunks.push_back(PngChunk("IEND", {}));
  return chunks;
}

inline Bytes PngFile(const PngImage& image) { return PngFromChunks(PngChunks(image)); }

// The chunks of a PNG file, type and data, as they stand after the signature.
inline std::vector<std::pair<std::string, Bytes>> ChunksOf(const Bytes& file) {
  std::vector<std::pair<std::string, Bytes>> chunks;
  for (std::size_t at = PngSignature().size(); at + 12 <= file.size();) {
    const std::uint32_t length = GetBe32(file, at);
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           file.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    chunks.emplace_back(type, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                                    file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)));
    at += 12 + std::size_t{length};
  }
  return chunks;
}

}  // namespace testing_support
