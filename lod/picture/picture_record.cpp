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

void FillBitmap(const TByteDynArray& record, const TPictureLayout& layout, rtl::TBitmap& bitmap) {
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(layout.bytesPerPixel == 1 ? rtl::pf8bit : rtl::pf24bit);
  // The bitmap owns the palette from here on, also when a later step fails.
  if (layout.bytesPerPixel == 1) bitmap.SetPalette(graphics::PaletteFromTriples(PaletteOf(record, layout)));
  bitmap.SetSize(layout.width, layout.height);
  graphics::CopyBufferToBitmap(PixelsOf(record, layout), bitmap, rtl::TRect{0, 0, layout.width, layout.height});
}

}  // namespace

TPictureLayout PictureLayoutOf(const TByteDynArray& record) {
  const TPictureHeader header = ParseHeader(record);
  return TPictureLayout{header.width, header.height, CheckedBytesPerPixel(header, record.size())};
}

TPictureRecord NewPictureRecord(const TPictureLayout& layout) {
  const bool eightBit = layout.bytesPerPixel == 1;
  // Cannot overflow 64 bits: the factors are 32-bit values and 1 or 3.
  const std::int64_t dataSize = layout.PixelBytes();
  if (dataSize > std::numeric_limits<std::int32_t>::max() || dataSize < 0) rtl::RaiseRangeError();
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
  header.I32(layout.width);
  header.I32(layout.height);
  return record;
}

std::span<std::uint8_t> PixelsOf(TByteDynArray& record, const TPictureLayout& layout) {
  return std::span(record).subspan(kPictureHeaderSize, static_cast<std::size_t>(layout.PixelBytes()));
}

std::span<const std::uint8_t> PixelsOf(const TByteDynArray& record, const TPictureLayout& layout) {
  return std::span(record).subspan(kPictureHeaderSize, static_cast<std::size_t>(layout.PixelBytes()));
}

std::span<std::uint8_t> PaletteOf(TByteDynArray& record, const TPictureLayout& layout) {
  return std::span(record).subspan(kPictureHeaderSize + static_cast<std::size_t>(layout.PixelBytes()),
                                   graphics::kPaletteTripleBytes);
}

std::span<const std::uint8_t> PaletteOf(const TByteDynArray& record, const TPictureLayout& layout) {
  return std::span(record).subspan(kPictureHeaderSize + static_cast<std::size_t>(layout.PixelBytes()),
                                   graphics::kPaletteTripleBytes);
}

TPictureRecord BitmapToRecord(rtl::TBitmap& bitmap) {
  const bool eightBit = bitmap.PixelFormat() == rtl::pf8bit;
  if (!eightBit) bitmap.SetPixelFormat(rtl::pf24bit);
  const TPictureLayout layout{bitmap.Width(), bitmap.Height(), eightBit ? 1 : 3};
  TPictureRecord record = NewPictureRecord(layout);
  graphics::CopyBitmapToBuffer(PixelsOf(record.Data, layout), bitmap, bitmap.ClipRect());
  if (eightBit) graphics::TriplesFromPalette(bitmap.Palette(), PaletteOf(record.Data, layout));
  return record;
}

std::unique_ptr<rtl::TBitmap> RecordToBitmap(const TByteDynArray& record) {
  const TPictureLayout layout = PictureLayoutOf(record);
  auto bitmap = std::make_unique<rtl::TBitmap>();
  FillBitmap(record, layout, *bitmap);
  return bitmap;
}

rtl::TBitmap& RecordToBitmap(const TByteDynArray& record, rtl::TBitmap& target) {
  FillBitmap(record, PictureLayoutOf(record), target);
  return target;
}

}  // namespace lod
