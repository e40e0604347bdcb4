/*
 * Moves the PCX header between its struct and its 128 bytes. Both directions walk the fields in
 * the same order, each step advancing by the field's width, so a change to one must be mirrored in
 * the other. Values are not checked here; ReadPcx does that after parsing.
 */
#include "graphics/pcx_header.h"

#include <algorithm>

#include "rtl/byte_reader.h"
#include "rtl/byte_writer.h"

namespace graphics {
PcxHeader ParsePcxHeader(std::span<const std::uint8_t, kPcxHeaderBytes> bytes) {
  rtl::ByteReader reader(bytes);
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
  // The fields so far take 4 + 12 + 48 bytes, so this passes over offset 64; without it planes
  // would be taken one byte early.
  reader.Skip(1);
  header.planes = reader.U8();
  header.bytesPerLine = reader.U16();
  header.paletteInfo = reader.U16();
  return header;
}

std::array<std::uint8_t, kPcxHeaderBytes> SerializePcxHeader(const PcxHeader& header) {
  // The fields end at offset 70; the remaining 58 bytes go out as these zeros.
  std::array<std::uint8_t, kPcxHeaderBytes> bytes{};
  rtl::ByteWriter writer(bytes);
  writer.U8(header.manufacturer);
  writer.U8(header.version);
  writer.U8(header.encoding);
  writer.U8(header.bitsPerPixel);
  writer.U16(header.xMin);
  writer.U16(header.yMin);
  writer.U16(header.xMax);
  writer.U16(header.yMax);
  writer.U16(header.horizontalResolution);
  writer.U16(header.verticalResolution);
  writer.Bytes(header.palette);
  writer.Zeros(1);
  writer.U8(header.planes);
  writer.U16(header.bytesPerLine);
  writer.U16(header.paletteInfo);
  return bytes;
}

}  // namespace graphics
