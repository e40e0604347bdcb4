/*
 * Loads a BMP by giving the bitmap's loader a prepared stream in place of the raw source. The
 * overloads all end in the last one, where PreparedStream reads the header block, chooses a repair
 * and returns either a converted file in memory or the source seen through the patched header.
 */
#include "graphics/bmp_file_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "graphics/bmp_repair.h"
#include "rtl/file_stream.h"
#include "rtl/memory_stream.h"
#include "support/replace_stream.h"

namespace graphics {

namespace {

// The stream the loader reads: the converted file in memory, or the source read through with
// the header block in place of its first bytes.
std::unique_ptr<rtl::TStream> PreparedStream(rtl::TStream& source) {
  // Taken before the read below moves the source, because the header block stands in for the bytes
  // from here on.
  const std::int64_t start = source.Position();
  auto block = std::make_unique<rtl::TMemoryStream>();
  std::uint8_t headerBytes[kBmpHeaderBlockSize];
  // A negative result counts as 0 bytes, so the cast to size_t below cannot make a huge length of
  // it. A 20-byte file yields no header and falls to None.
  const std::int32_t read = std::max(source.Read(headerBytes, kBmpHeaderBlockSize), 0);
  block->WriteBuffer(headerBytes, read);

  const std::optional<TBmpHeaderBlock> header =
      ParseBmpHeaderBlock(std::span<const std::uint8_t>(headerBytes, static_cast<std::size_t>(read)));
  switch (header ? ChooseBmpRepair(*header) : TBmpRepair::None) {
    case TBmpRepair::FlipTopDown:
      FlipBmpTopDown(*header, *block, source);
      // Writing the header bytes moved the position past them; the loader has to start at byte 0.
      block->SetPosition(0);
      return block;
    case TBmpRepair::ExpandRle8:
      ExpandBmpRle8(*header, *block, source);
      block->SetPosition(0);
      return block;
    case TBmpRepair::RepairImageSize: RepairBmpImageSize(*header, *block); break;
    case TBmpRepair::None: break;
  }
  // The result owns the block but only borrows the source, which must outlive it.
  auto readThrough = std::make_unique<support::TKwReplaceStream>(support::TStreamRef::Borrowed(source),
                                                                 support::TStreamRef::Owned(std::move(block)), start);
  readThrough->SetPosition(start);
  return readThrough;
}

}  // namespace

std::unique_ptr<rtl::TBitmap> LoadBmpFile(const std::string& fileName) {
  auto bitmap = std::make_unique<rtl::TBitmap>();
  LoadBmpFile(fileName, *bitmap);
  return bitmap;
}

rtl::TBitmap& LoadBmpFile(const std::string& fileName, rtl::TBitmap& target) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareExclusive);
  return LoadBmpStream(file, target);
}

std::unique_ptr<rtl::TBitmap> LoadBmpStream(rtl::TStream& source) {
  auto bitmap = std::make_unique<rtl::TBitmap>();
  LoadBmpStream(source, *bitmap);
  return bitmap;
}

rtl::TBitmap& LoadBmpStream(rtl::TStream& source, rtl::TBitmap& target) {
  const std::unique_ptr<rtl::TStream> prepared = PreparedStream(source);
  target.LoadFromStream(*prepared);
  return target;
}

}  // namespace graphics
