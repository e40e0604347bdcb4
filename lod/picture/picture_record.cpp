#include "lod/picture/picture_record.h"

#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>

#include "graphics/bitmap_rect.h"
#include "graphics/palette_triples.h"
#include "rtl/bitmap.h"
#include "rtl/byte_reader.h"
#include "rtl/byte_writer.h"
#include "rtl/checked_size.h"
#include "rtl/exception.h"

namespace lod {

using support::TByteDynArray;

static_assert(kPicturePaletteSize == static_cast<std::int32_t>(graphics::kPaletteTripleBytes));

namespace {

// 12 + 768: an empty record this long or longer has 1 byte per pixel, a shorter one 3.
constexpr std::size_t kEmptyEightBitLength = kPictureHeaderSize + kPicturePaletteSize;

// The header fields as they stand in the record, before any check.
struct TPictureHeader {
  std::int32_t dataSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

[[noreturn]] void RaiseInconsistentHeader() { rtl::RaiseAssertion("Assertion failure", "Lod", 184); }

TPictureHeader ParseHeader(const TByteDynArray& record) {
  if (record.size() < static_cast<std::size_t>(kPictureHeaderSize)) RaiseInconsistentHeader();
  rtl::ByteReader reader{std::span<const std::uint8_t>(record)};
  TPictureHeader header;
  header.dataSize = reader.I32();
  header.width = reader.I32();
  header.height = reader.I32();
  return header;
}

// Bytes per pixel of a record from outside, checked before anything is made from it.
// Line 184: negative sizes, width x height past 32 bits, a data size that is not bytes per
// pixel x width x height, pixels or palette past the record's end. Line 186: bytes per pixel
// other than 1 or 3.
std::int32_t CheckedBytesPerPixel(const TPictureHeader& header, std::size_t recordLength) {
  if (header.dataSize < 0 || header.width < 0 || header.height < 0) RaiseInconsistentHeader();
  // Cannot overflow 64 bits: two values below 2^31. Past 32 bits it is refused, so that the
  // product means what the format's 32-bit fields can say.
  const std::int64_t area = static_cast<std::int64_t>(header.width) * header.height;
  if (area > std::numeric_limits<std::int32_t>::max()) RaiseInconsistentHeader();
  std::int64_t p = 0;
  if (area != 0) {
    p = header.dataSize / area;
  } else {
    p = recordLength >= kEmptyEightBitLength ? 1 : 3;
  }
  // p x area cannot overflow: for area 0 it is 0, otherwise it is at most the data size.
  if (p * area != header.dataSize) RaiseInconsistentHeader();
  if (p != 1 && p != 3) rtl::RaiseAssertion("Assertion failure", "Lod", 186);

  const std::int64_t palette = p == 1 ? kPicturePaletteSize : 0;
  const std::optional<std::int64_t> needed =
      rtl::CheckedAdd<std::int64_t>(kPictureHeaderSize + palette, header.dataSize);
  if (!needed || static_cast<std::uint64_t>(*needed) > recordLength) RaiseInconsistentHeader();
  return static_cast<std::int32_t>(p);
}

void FillBitmap(const TByteDynArray& record, const TPictureHeader& header, std::int32_t bytesPerPixel,
                rtl::TBitmap& bitmap) {
  const auto pixels = std::span(record).subspan(kPictureHeaderSize, static_cast<std::size_t>(header.dataSize));
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(bytesPerPixel == 1 ? rtl::pf8bit : rtl::pf24bit);
  // The bitmap owns the palette from here on, also when a later step fails.
  if (bytesPerPixel == 1)
    bitmap.SetPalette(graphics::PaletteFromTriples(
        std::span(record).subspan(kPictureHeaderSize + header.dataSize, graphics::kPaletteTripleBytes)));
  bitmap.SetSize(header.width, header.height);
  graphics::CopyBufferToBitmap(pixels, bitmap, rtl::TRect{0, 0, header.width, header.height});
}

}  // namespace

TPictureRecord BitmapToRecord(rtl::TBitmap& bitmap) {
  const bool eightBit = bitmap.PixelFormat() == rtl::pf8bit;
  if (!eightBit) bitmap.SetPixelFormat(rtl::pf24bit);
  const std::int64_t p = eightBit ? 1 : 3;
  const std::int32_t width = bitmap.Width();
  const std::int32_t height = bitmap.Height();
  // Cannot overflow 64 bits; the bitmap's own padded image is larger and stays below 2 GiB.
  const std::int64_t dataSize = p * width * height;
  if (dataSize > std::numeric_limits<std::int32_t>::max()) rtl::RaiseRangeError();
  const std::int64_t length = kPictureHeaderSize + dataSize + (eightBit ? kPicturePaletteSize : 0);

  TPictureRecord record;
  record.EntryType = eightBit ? kEntryTypePicture8 : kEntryTypePicture24;
  try {
    record.Data.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    rtl::RaiseOutOfMemory();
  }
  rtl::ByteWriter header(record.Data);
  header.I32(static_cast<std::int32_t>(dataSize));
  header.I32(width);
  header.I32(height);
  const auto bytes = std::span(record.Data);
  graphics::CopyBitmapToBuffer(bytes.subspan(kPictureHeaderSize), bitmap, bitmap.ClipRect());
  if (eightBit) {
    graphics::TriplesFromPalette(bitmap.Palette(),
                                 bytes.subspan(kPictureHeaderSize + dataSize, graphics::kPaletteTripleBytes));
  }
  return record;
}

std::unique_ptr<rtl::TBitmap> RecordToBitmap(const TByteDynArray& record) {
  const TPictureHeader header = ParseHeader(record);
  const std::int32_t bytesPerPixel = CheckedBytesPerPixel(header, record.size());
  auto bitmap = std::make_unique<rtl::TBitmap>();
  FillBitmap(record, header, bytesPerPixel, *bitmap);
  return bitmap;
}

rtl::TBitmap& RecordToBitmap(const TByteDynArray& record, rtl::TBitmap& target) {
  const TPictureHeader header = ParseHeader(record);
  FillBitmap(record, header, CheckedBytesPerPixel(header, record.size()), target);
  return target;
}

}  // namespace lod
