#pragma once

#include "rtl/memory_stream.h"

namespace graphics {

// Sets biSizeImage of the header block of a bottom-up uncompressed or bit-field file to what
// its rows take, whatever the field held: writers leave it 0 or get it wrong. "Bitmap image
// is not valid" for a width of 0 or less or an image larger than 2 GiB.
void RepairBmpImageSize(rtl::TMemoryStream& headerBlock);

}  // namespace graphics
