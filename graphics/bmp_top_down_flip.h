#pragma once

#include "rtl/memory_stream.h"
#include "rtl/stream.h"

namespace graphics {

// Turns the header block of an uncompressed or bit-field file whose rows are stored top row
// first (negative biHeight) into the whole file stored bottom-up, reading the rest of it from
// the source, which stands just after the 54 header bytes. The height becomes positive, and
// biSizeImage and bfSize describe the rows exactly. A file that cannot supply every row fails
// with "Stream read error" before memory is taken for it; a header that cannot be taken at its
// word with "Bitmap image is not valid".
void FlipBmpTopDown(rtl::TMemoryStream& headerBlock, rtl::TStream& source);

}  // namespace graphics
