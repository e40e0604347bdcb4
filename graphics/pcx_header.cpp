#include "graphics/pcx_header.h"

#include <algorithm>

#include "support/byte_reader.h"

namespace graphics {
namespace {

void PutWord(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

PcxHeader ParsePcxHeader(std::span<const std::uint8_t, kPcxHeaderBytes> bytes) {
  support::ByteReader reader(bytes);
  PcxHeader header;
  header.manufacturer = reader.U8();
  header.version = reader.U8();
  header.encoding = reader.U8();
  header.bitsPerPixel = reader.U8();
  header.xMin = reader.U16();
  header.yMin = reader.U16();
  header.xMax = reader.U16();
  header.yMax = reader.U16();
  header.horizontalResolution = reader.U16();
  header.verticalResolution = reader.U16();
  const auto palette = reader.Bytes(header.palette.size());
  std::copy(palette.begin(), palette.end(), header.palette.begin());
  reader.Skip(1);
  header.planes = reader.U8();
  header.bytesPerLine = reader.U16();
  header.paletteInfo = reader.U16();
  return header;
}

std::array<std::uint8_t, kPcxHeaderBytes> SerializePcxHeader(const PcxHeader& header) {
  std::array<std::uint8_t, kPcxHeaderBytes> bytes{};
  bytes[0] = header.manufacturer;
  bytes[1] = header.version;
  bytes[2] = header.encoding;
  bytes[3] = header.bitsPerPixel;
  PutWord(&bytes[4], header.xMin);
  PutWord(&bytes[6], header.yMin);
  PutWord(&bytes[8], header.xMax);
  PutWord(&bytes[10], header.yMax);
  PutWord(&bytes[12], header.horizontalResolution);
  PutWord(&bytes[14], header.verticalResolution);
  std::copy(header.palette.begin(), header.palette.end(), bytes.begin() + 16);
  bytes[65] = header.planes;
  PutWord(&bytes[66], header.bytesPerLine);
  PutWord(&bytes[68], header.paletteInfo);
  return bytes;
}

}  // namespace graphics
