#pragma once

namespace rtl {

class TBitmap;
class TStream;

// Loads one BMP file from the stream's current position into the bitmap. The stream is read
// front to back and asked only for its position and size, never moved; it is left just after
// the pixel data. A stream with nothing left gives an empty bitmap.
//
// Info headers of 12 (OS/2), 40, 52, 56, 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits per
// pixel; bit-field masks; 4- and 8-bit run-length data. Bitmaps of 1, 4 and 8 bits keep the
// file's colour table as their palette; bit fields become 15- or 16-bit bitmaps for 5-5-5 and
// 5-6-5 masks and 24- or 32-bit ones for other masks.
//
// Headers no bitmap can be made of fail with EInvalidGraphic before anything large is
// allocated; pixel bytes the stream does not have fail with "Stream read error" before the
// image is made. On failure the bitmap is left empty.
void ReadBmp(TStream& stream, TBitmap& bitmap);

}  // namespace rtl
