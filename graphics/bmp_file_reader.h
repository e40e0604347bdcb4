#pragma once
// BMP files read into a bitmap by the bitmap's own loader, after the repairs it needs in
// front of it. For files with the 40-byte info header: top-down uncompressed and bit-field
// files are turned bottom-up, and 8-bit run-length files expanded to uncompressed 8-bit files
// with their colour table, both in memory; bottom-up uncompressed and bit-field files get
// their image size recomputed in a copy of the 54 header bytes and are read from the source
// through it. Every other file reaches the loader byte for byte as it is.
//
// A header that the repairs cannot take at its word fails with "Bitmap image is not valid"
// before anything is read into place. The loader's own failures pass on unchanged.

#include <memory>
#include <string>

#include "rtl/bitmap.h"
#include "rtl/stream.h"

namespace graphics {

// The file is opened for reading without sharing and closed again, also when loading fails.
std::unique_ptr<rtl::TBitmap> LoadBmpFile(const std::string& fileName);
rtl::TBitmap& LoadBmpFile(const std::string& fileName, rtl::TBitmap& target);

// From the source's current position. A new bitmap is the caller's and is released when
// loading fails; a target stays the caller's either way.
std::unique_ptr<rtl::TBitmap> LoadBmpStream(rtl::TStream& source);
rtl::TBitmap& LoadBmpStream(rtl::TStream& source, rtl::TBitmap& target);

}  // namespace graphics
