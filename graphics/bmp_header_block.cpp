/*
 * Picks the needed fields out of the in-memory header block by walking it in file order, and
 * patches single fields back in place by offset.
 */
#include "graphics/bmp_header_block.h"

#include <span>

#include "rtl/byte_reader.h"

namespace graphics {

TBmpHeaderFields ReadBmpHeaderFields(rtl::TMemoryStream& block) {
  rtl::ByteReader reader(std::span<const std::uint8_t>(block.Memory(), static_cast<std::size_t>(block.Size())));
  // Checked once for the whole block; the reads below end at byte 34.
  reader.Need(kBmpHeaderBlockSize);
  TBmpHeaderFields fields;
  reader.Skip(2);  // "BM" is the loader's to check
  fields.bfSize = reader.U32();
  reader.Skip(4);
  fields.bfOffBits = reader.U32();
  fields.biSize = reader.U32();
  fields.biWidth = reader.I32();
  fields.biHeight = reader.I32();
  // Skips bytes 26 and 27, so biBitCount is read at 28 and biCompression at 30.
  reader.Skip(2);
  fields.biBitCount = reader.U16();
  fields.biCompression = reader.U32();
  return fields;
}

void WriteBmpField(rtl::TMemoryStream& block, TBmpField field, std::uint32_t value) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  block.SetPosition(static_cast<std::int64_t>(field));
  block.WriteBuffer(bytes, sizeof bytes);
}

}  // namespace graphics
