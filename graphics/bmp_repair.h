#pragma once
// The repairs a BMP file with the 40-byte info header gets before the bitmap's own loader
// reads it. They work on the file's first 54 bytes, the header block, held in a memory
// stream: the headers are parsed once by the loader's own parser, and only the fields a repair
// changes are written back. Every other byte passes through untouched.

#include <cstdint>
#include <optional>
#include <span>

#include "rtl/bmp_header.h"
#include "rtl/memory_stream.h"
#include "rtl/stream.h"

namespace graphics {

inline constexpr std::int32_t kBmpHeaderBlockSize = rtl::kBmpFileAndInfoHeaderSize;

struct TBmpHeaderBlock {
  rtl::TBmpFileHeader file;
  rtl::TBmpInfoHeader info;
};

enum class TBmpRepair { FlipTopDown, ExpandRle8, RepairImageSize, None };

// The headers of a header block; none when it is shorter than 54 bytes or its info header is
// not 40 bytes long, files the loader takes as they are. The "BM" is the loader's to check.
std::optional<TBmpHeaderBlock> ParseBmpHeaderBlock(std::span<const std::uint8_t> block);

// Top-down uncompressed and bit-field files are turned bottom-up, 8-bit run-length files
// expanded, and other uncompressed and bit-field files get their image size recomputed.
TBmpRepair ChooseBmpRepair(const TBmpHeaderBlock& header);

// Sets biSizeImage of a bottom-up uncompressed or bit-field file to what its rows take,
// whatever the field held: writers leave it 0 or get it wrong. "Bitmap image is not valid"
// for a width of 0 or less or an image larger than 2 GiB.
void RepairBmpImageSize(const TBmpHeaderBlock& header, rtl::TMemoryStream& block);

// Turns the header block of an uncompressed or bit-field file whose rows are stored top row
// first (negative biHeight) into the whole file stored bottom-up, reading the rest of it from
// the source, which stands just after the 54 header bytes. The height becomes positive, and
// biSizeImage and bfSize describe the rows exactly. A file that cannot supply every row fails
// with "Stream read error" before memory is taken for it; a header that cannot be taken at its
// word with "Bitmap image is not valid".
void FlipBmpTopDown(const TBmpHeaderBlock& header, rtl::TMemoryStream& block, rtl::TStream& source);

// Turns the header block of an 8-bit run-length file into the whole file uncompressed and
// bottom-up, with the file's masks and colour table, reading the rest from the source, which
// stands just after the 54 header bytes. The compressed data is the next bfSize - bfOffBits
// bytes, or what the file has of them: short data decodes as far as it goes, and pixels it
// does not reach are palette index 0. A header that cannot be taken at its word fails with
// "Bitmap image is not valid" before anything is read.
void ExpandBmpRle8(const TBmpHeaderBlock& header, rtl::TMemoryStream& block, rtl::TStream& source);

}  // namespace graphics
