#pragma once
// Reads a PCX file of one of four kinds into a bitmap: 1 bit in one plane (black and white),
// 1 bit in four planes (16 colours), 8 bits in one plane (256 colours, palette block at the
// end) and 8 bits in three planes (true colour).

namespace rtl {
class TBitmap;
class TStream;
}  // namespace rtl

namespace graphics {

// Empties the bitmap, then fills it from the PCX file that starts at the stream's position
// and runs to its end; of the pixel data only what the rows need is read.
// Failures of the file raise EPcxError; a 256-colour file too short for its palette block
// raises "Stream read error".
void ReadPcx(rtl::TStream& stream, rtl::TBitmap& bitmap);

}  // namespace graphics
