#include "graphics/bmp_file_reader.h"

#include <algorithm>
#include <cstdint>

#include "graphics/bmp_header_block.h"
#include "graphics/bmp_image_size_repair.h"
#include "graphics/bmp_rle8_expansion.h"
#include "graphics/bmp_top_down_flip.h"
#include "rtl/file_stream.h"
#include "rtl/memory_stream.h"
#include "support/replace_stream.h"

namespace graphics {

namespace {

enum class TBmpPreparation { FlipTopDown, ExpandRle8, RepairImageSize, Unchanged };

TBmpPreparation ChoosePreparation(std::int32_t headerBytes, rtl::TMemoryStream& headerBlock) {
  if (headerBytes < kBmpHeaderBlockSize) return TBmpPreparation::Unchanged;
  const TBmpHeaderFields header = ReadBmpHeaderFields(headerBlock);
  if (header.biSize != kBmpInfoHeaderSize) return TBmpPreparation::Unchanged;
  const bool uncompressed = header.biCompression == kBmpRgb || header.biCompression == kBmpBitFields;
  if (uncompressed && header.biHeight < 0) return TBmpPreparation::FlipTopDown;
  if (header.biCompression == kBmpRle8 && header.biBitCount == 8) return TBmpPreparation::ExpandRle8;
  return uncompressed ? TBmpPreparation::RepairImageSize : TBmpPreparation::Unchanged;
}

// The stream the loader reads: the converted file in memory, or the source read through with
// the header block in place of its first bytes.
std::unique_ptr<rtl::TStream> PreparedStream(rtl::TStream& source) {
  const std::int64_t start = source.Position();
  auto headerBlock = std::make_unique<rtl::TMemoryStream>();
  std::uint8_t headerBytes[kBmpHeaderBlockSize];
  const std::int32_t read = std::max(source.Read(headerBytes, kBmpHeaderBlockSize), 0);
  headerBlock->WriteBuffer(headerBytes, read);

  switch (ChoosePreparation(read, *headerBlock)) {
    case TBmpPreparation::FlipTopDown:
      FlipBmpTopDown(*headerBlock, source);
      headerBlock->SetPosition(0);
      return headerBlock;
    case TBmpPreparation::ExpandRle8:
      ExpandBmpRle8(*headerBlock, source);
      headerBlock->SetPosition(0);
      return headerBlock;
    case TBmpPreparation::RepairImageSize: RepairBmpImageSize(*headerBlock); break;
    case TBmpPreparation::Unchanged: break;
  }
  auto readThrough = std::make_unique<support::TKwReplaceStream>(
      support::TStreamRef::Borrowed(source), support::TStreamRef::Owned(std::move(headerBlock)), start);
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
