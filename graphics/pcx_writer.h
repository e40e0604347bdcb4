#pragma once
// Writes a bitmap as a PCX file: 1-bit bitmaps in one plane, 4-bit ones in four planes of
// bits, 8-bit ones with the 256-colour palette block and every other format as 24-bit colour
// in three planes, after the bitmap itself is converted to 24 bits. Each scan line is
// run-length encoded on its own. The tool stores pictures as records and never saves a PCX
// file today, but a picture class registered for a format loads and saves it.

namespace rtl {
class TBitmap;
class TStream;
}  // namespace rtl

namespace graphics {

// Appends a complete PCX file for the bitmap. A bitmap whose scan line or size a PCX header
// cannot state (more than 65535 bytes per line, more than 65536 rows) raises
// EInvalidGraphicOperation before anything is written.
void WritePcx(rtl::TBitmap& bitmap, rtl::TStream& stream);

}  // namespace graphics
