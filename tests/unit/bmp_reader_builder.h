#pragma once
// BMP files written byte by byte for the loader's tests, with no help from the code under test,
// and a stream over them that takes reads only: any move but asking for the position fails the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "rtl/stream.h"

namespace bmp_test {

using Bytes = std::vector<std::uint8_t>;

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

inline void PutU16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

struct BmpLayout {
  std::uint32_t infoSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::optional<std::uint32_t> sizeImage;  // default: the pixel bytes written
  std::uint32_t clrUsed = 0;
  std::vector<std::uint32_t> masks;  // after a 40-byte header, inside longer ones
  std::vector<Colour> colours;
  Bytes gap;                             // between the colour table and the pixels
  std::optional<std::uint32_t> offBits;  // default: where the pixels are written
  Bytes pixels;
};

inline Bytes InfoHeader(const BmpLayout& layout) {
  Bytes out;
  PutU32(out, layout.infoSize);
  if (layout.infoSize == 12) {
    PutU16(out, static_cast<std::uint32_t>(layout.width));
    PutU16(out, static_cast<std::uint32_t>(layout.height));
    PutU16(out, 1);
    PutU16(out, layout.bitCount);
    return out;
  }
  PutU32(out, static_cast<std::uint32_t>(layout.width));
  PutU32(out, static_cast<std::uint32_t>(layout.height));
  PutU16(out, 1);
  PutU16(out, layout.bitCount);
  PutU32(out, layout.compression);
  PutU32(out, layout.sizeImage.value_or(static_cast<std::uint32_t>(layout.pixels.size())));
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, layout.clrUsed);
  PutU32(out, 0);
  if (layout.infoSize >= 52) {
    for (std::size_t i = 0; i < (layout.infoSize >= 56 ? 4u : 3u); ++i)
      PutU32(out, i < layout.masks.size() ? layout.masks[i] : 0);
  }
  out.resize(layout.infoSize, 0);  // the colour space fields of the longer headers
  return out;
}

inline Bytes Build(const BmpLayout& layout) {
  Bytes body = InfoHeader(layout);
  if (layout.infoSize < 52) {
    for (const std::uint32_t mask : layout.masks) PutU32(body, mask);
  }
  for (const Colour& c : layout.colours) {
    body.push_back(c.blue);
    body.push_back(c.green);
    body.push_back(c.red);
    if (layout.infoSize != 12) body.push_back(0);
  }
  body.insert(body.end(), layout.gap.begin(), layout.gap.end());
  const std::uint32_t pixelStart = 14 + static_cast<std::uint32_t>(body.size());
  Bytes out = {'B', 'M'};
  PutU32(out, pixelStart + static_cast<std::uint32_t>(layout.pixels.size()));
  PutU32(out, 0);
  PutU32(out, layout.offBits.value_or(pixelStart));
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
  return out;
}

// Uncompressed pixel data from rows given top row first: each padded to 4 bytes, stored
// bottom row first unless top-down.
inline Bytes Rows(std::vector<Bytes> topFirst, bool topDown = false) {
  if (!topDown) std::reverse(topFirst.begin(), topFirst.end());
  Bytes out;
  for (Bytes& row : topFirst) {
    row.resize((row.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A stream over bytes that records every read. It may claim a size it does not have, to stand
// for a file that shrinks while it is read.
class ReadOnlyStream : public rtl::TStream {
 public:
  explicit ReadOnlyStream(Bytes bytes, std::int64_t start = 0, std::optional<std::int64_t> claimedSize = {})
      : bytes_(std::move(bytes)), position_(start), claimedSize_(claimedSize) {}

  std::int32_t Read(void* buffer, std::int32_t count) override {
    reads.push_back(count);
    const std::int64_t available = static_cast<std::int64_t>(bytes_.size()) - position_;
    const std::int32_t moved =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, available)));
    if (moved > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(moved));
    position_ += moved;
    return moved;
  }
  std::int32_t Write(const void*, std::int32_t) override {
    ADD_FAILURE() << "the loader wrote to its stream";
    return 0;
  }
  std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override {
    if (offset != 0 || origin != rtl::SeekOrigin::Current) ADD_FAILURE() << "the loader moved its stream";
    return position_;
  }
  std::int64_t Size() override { return claimedSize_.value_or(static_cast<std::int64_t>(bytes_.size())); }

  std::vector<std::int32_t> reads;

 private:
  Bytes bytes_;
  std::int64_t position_;
  std::optional<std::int64_t> claimedSize_;
};

}  // namespace bmp_test
