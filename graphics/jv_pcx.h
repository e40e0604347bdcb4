#pragma once
// A bitmap that loads and saves PCX files instead of BMP files; everything else is the
// bitmap's own.

#include "rtl/bitmap.h"

namespace graphics {

class TJvPcx : public rtl::TBitmap {
 public:
  // Replaces the size, format, palette and pixels with those of the PCX file at the stream's
  // position; raises EPcxError for a file it cannot read.
  void LoadFromStream(rtl::TStream& stream) override;
  // Appends a PCX file of the bitmap. A bitmap of another layout than 1, 4, 8 or 24 bits per
  // pixel is converted to 24 bits first and keeps that layout.
  void SaveToStream(rtl::TStream& stream) override;
};

// Makes the picture-format registry create a TJvPcx for ".pcx" files.
void RegisterPcxFormat();
void UnregisterPcxFormat();

}  // namespace graphics
