#pragma once

#include "support/file_io.h"

namespace lod {

// The picture record as the bytes of a BMP file in the record's own format (8-bit with its
// palette, or 24-bit). Fails on bytes that are not a picture record.
support::TByteDynArray BmpFileOfRecord(const support::TByteDynArray& record);

}  // namespace lod
