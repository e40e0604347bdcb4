#pragma once

#include "rtl/memory_stream.h"
#include "rtl/stream.h"

namespace graphics {

// Turns the header block of an 8-bit run-length file into the whole file uncompressed and
// bottom-up, with the file's masks and colour table, reading the rest from the source, which
// stands just after the 54 header bytes. The compressed data is the next bfSize - bfOffBits
// bytes, or what the file has of them: short data decodes as far as it goes, and pixels it
// does not reach are palette index 0. A header that cannot be taken at its word fails with
// "Bitmap image is not valid" before anything is read.
void ExpandBmpRle8(rtl::TMemoryStream& headerBlock, rtl::TStream& source);

}  // namespace graphics
