#pragma once
// Picture records to and from PNG files, for baleworth-lod: the PNG file keeps a record's
// pixels and palette exactly, so that a picture extracted as PNG and added again gives the
// same record.

#include <cstdint>
#include <span>

#include "lod/picture/picture_record.h"
#include "support/file_io.h"

namespace lod {

// An 8-bit record as an indexed PNG of bit depth 8 whose palette holds the record's 256 colours
// in order; a 24-bit record as an RGB PNG. Fails on bytes that are not a picture record, and
// with EPngError on a record of no pixels, which PNG cannot hold.
support::TByteDynArray PngFileOfRecord(const support::TByteDynArray& record);

// An indexed PNG (any bit depth) as an 8-bit record, its indexes as they are and its palette
// padded with black to 256 colours; any other PNG as a 24-bit record. EPngError when the file
// does not decode.
TPictureRecord RecordOfPngFile(std::span<const std::uint8_t> file);

}  // namespace lod
