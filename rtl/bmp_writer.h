#pragma once

namespace rtl {

class TBitmap;
class TStream;

// A standard BMP file: the 14-byte file header, the 40-byte info header, the colour table of
// a palette format or the 5-6-5 masks of a 16-bit one, then the rows bottom-up (a positive
// height), also for a bitmap that keeps its rows top-down. Device-dependent and custom bitmaps
// are written as 32-bit ones.
void WriteBmp(const TBitmap& bitmap, TStream& stream);

}  // namespace rtl
