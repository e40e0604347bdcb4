#include "rtl/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "os/os.h"
#include "rtl/bitmap.h"
#include "rtl/bmp_bit_fields.h"
#include "rtl/bmp_header.h"
#include "rtl/bmp_rle.h"
#include "rtl/byte_reader.h"
#include "rtl/checked_size.h"
#include "rtl/graphic_error.h"
#include "rtl/palette.h"
#include "rtl/stream.h"

namespace rtl {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kDiscardChunk = 64 * 1024;
constexpr std::int64_t kMostMissingBeyondTheData = 64 * 1024;

// The stream from its position on, read front to back. It knows how many bytes are left, so
// that a request for more fails before anything is read or allocated.
class SequentialInput {
 public:
  SequentialInput(TStream& stream, std::int64_t available) : stream_(stream), remaining_(available) {}

  std::int64_t Remaining() const { return remaining_; }
  // Bytes read since the start of the file.
  std::int64_t Consumed() const { return consumed_; }

  // Up to `count` bytes in one read.
  Bytes TakeUpTo(std::int32_t count) {
    Bytes bytes(static_cast<std::size_t>(std::min<std::int64_t>(count, remaining_)));
    const std::int32_t got = stream_.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(got, 0, static_cast<std::int32_t>(bytes.size()))));
    Advance(static_cast<std::int64_t>(bytes.size()));
    return bytes;
  }

  // Exactly `count` bytes in one read.
  Bytes Take(std::int64_t count) {
    Bytes bytes(static_cast<std::size_t>(Checked(count)));
    TakeInto(bytes.data(), count);
    return bytes;
  }

  void TakeInto(std::uint8_t* buffer, std::int64_t count) {
    stream_.ReadBuffer(buffer, static_cast<std::int32_t>(Checked(count)));
    Advance(count);
  }

  // Reads and drops `count` bytes: the stream is never moved.
  void Discard(std::int64_t count) {
    Checked(count);
    Bytes chunk(static_cast<std::size_t>(std::min(count, kDiscardChunk)));
    while (count > 0) {
      const std::int64_t part = std::min(count, kDiscardChunk);
      TakeInto(chunk.data(), part);
      count -= part;
    }
  }

 private:
  std::int64_t Checked(std::int64_t count) const {
    if (count > remaining_) RaiseReadError();
    return count;
  }
  void Advance(std::int64_t count) {
    remaining_ -= count;
    consumed_ += count;
  }

  TStream& stream_;
  std::int64_t remaining_;
  std::int64_t consumed_ = 0;
};

struct TBmpFile {
  TBmpFileHeader file;
  TBmpInfoHeader info;
  TBmpLayout layout;
};

TBmpFile ReadHeaders(SequentialInput& input) {
  TBmpFile bmp;
  bmp.file = ParseBmpFileHeader(input.TakeUpTo(kBmpFileHeaderSize));
  const std::uint32_t infoSize = ByteReader(input.Take(4)).U32();
  CheckBmpInfoHeaderSize(infoSize);
  if (infoSize - 4 > input.Remaining()) RaiseInvalidBitmap();
  bmp.info = ParseBmpInfoHeader(infoSize, input.Take(infoSize - 4));
  bmp.layout = PlanBmpLayout(bmp.info);
  return bmp;
}

TBitFields ReadMasks(SequentialInput& input, const TBmpFile& bmp) {
  const TBmpLayout& layout = bmp.layout;
  if (layout.bitCount != 16 && layout.bitCount != 32) return {};
  if (layout.compression != kBmpBitFields) return DefaultBitFields(layout.bitCount);
  TBitFields masks = bmp.info.masks;
  if (layout.masksAfterHeader != 0) {
    const Bytes bytes = input.Take(layout.masksAfterHeader);
    ByteReader in(bytes);
    masks.red = in.U32();
    masks.green = in.U32();
    masks.blue = in.U32();
  }
  CheckBitFields(masks, layout.bitCount);
  return masks;
}

// A table that would run into the pixel data is cut where the pixels start: its writer kept
// fewer colours than the header implies. An offset that points into the headers is wrong in
// any case and does not cut the table.
std::vector<os::PaletteEntry> ReadColourTable(SequentialInput& input, const TBmpFile& bmp) {
  const TBmpLayout& layout = bmp.layout;
  std::int64_t entries = layout.colourEntries;
  const std::int64_t room = static_cast<std::int64_t>(bmp.file.offBits) - input.Consumed();
  if (room >= 0) entries = std::min(entries, room / layout.colourEntrySize);
  const Bytes table = input.Take(entries * layout.colourEntrySize);
  ByteReader in(table);
  std::vector<os::PaletteEntry> colours;
  for (std::int64_t i = 0; i < entries; ++i) {
    os::PaletteEntry entry{};
    entry.blue = in.U8();
    entry.green = in.U8();
    entry.red = in.U8();
    if (layout.colourEntrySize == 4) in.Skip(1);
    colours.push_back(entry);
  }
  return colours;
}

// Pixels start at the file's offset when it lies past the headers and the colour table; an
// offset inside them is wrong, and the pixels are taken to follow the table.
void SkipToPixels(SequentialInput& input, const TBmpFile& bmp) {
  const std::int64_t gap = static_cast<std::int64_t>(bmp.file.offBits) - input.Consumed();
  if (gap > 0) input.Discard(gap);
}

TOwnedPalette MakePalette(std::vector<os::PaletteEntry> colours, int bitCount) {
  if (bitCount > 8 || colours.empty()) return TOwnedPalette();
  colours.resize(std::min<std::size_t>(colours.size(), std::size_t{1} << bitCount));
  const os::PaletteHandle handle =
      os::CreatePaletteFromEntries(colours.data(), static_cast<std::uint32_t>(colours.size()));
  if (handle == 0) Raise<EOutOfResources>(kOutOfResourcesText);
  return TOwnedPalette(handle);
}

void CheckBitmapFits(const TBmpLayout& layout, TPixelFormat format) {
  if (!CheckedImageSize(RowStride(layout.width, format), layout.height)) RaiseInvalidBitmap();
}

// Starts the new picture from an empty one, so that the old pixels are never converted.
void Reshape(TBitmap& bitmap, TPixelFormat format, TOwnedPalette palette, const TBmpLayout& layout) {
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(format);
  bitmap.SetPalette(palette.Release());
  bitmap.SetSize(layout.width, layout.height);
}

TPixelFormat PaletteFormat(int bitCount) {
  switch (bitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    default: return pf8bit;
  }
}

void LoadRows(SequentialInput& input, const TBmpFile& bmp, const TBitFields& masks,
              std::vector<os::PaletteEntry> colours, TBitmap& bitmap) {
  const TBmpLayout& layout = bmp.layout;
  TBitFieldsTarget target{PaletteFormat(layout.bitCount), true};
  if (layout.bitCount == 24) target = {pf24bit, true};
  if (layout.bitCount == 16 || layout.bitCount == 32) target = BitFieldsTarget(masks, layout.bitCount);
  CheckBitmapFits(layout, target.format);
  // The rows take what the width and height say, whatever the image size field holds: writers
  // often leave it 0 or wrong. Data cut short leaves the rows it does not reach as the picture
  // was made, zero; but no more missing bytes than there are bytes (and a little), so that a
  // header on a few bytes cannot make a large picture of nothing.
  const std::int64_t missing = layout.imageSize - input.Remaining();
  if (missing > input.Remaining() + kMostMissingBeyondTheData) RaiseReadError();

  Reshape(bitmap, target.format, MakePalette(std::move(colours), layout.bitCount), layout);
  Bytes row(static_cast<std::size_t>(layout.rowSize));
  for (std::int32_t k = 0; k < layout.height && input.Remaining() > 0; ++k) {
    std::uint8_t* into = bitmap.ScanLine(layout.topDown ? k : layout.height - 1 - k);
    const std::int64_t part = std::min(layout.rowSize, input.Remaining());
    if (target.copiedAsIs) {
      input.TakeInto(into, part);
    } else {
      std::fill(row.begin(), row.end(), 0);
      input.TakeInto(row.data(), part);
      UnpackBitFieldsRow(row.data(), layout.bitCount, masks, layout.width, into, target.format);
    }
  }
}

void LoadRunLength(SequentialInput& input, const TBmpFile& bmp, std::vector<os::PaletteEntry> colours,
                   TBitmap& bitmap) {
  const TBmpLayout& layout = bmp.layout;
  // Without a size of its own the data runs to the end of the stream.
  std::int64_t dataSize = bmp.info.sizeImage != 0 ? bmp.info.sizeImage : input.Remaining();
  dataSize = std::min({dataSize, input.Remaining(), kMaxImageSize});
  if (!IsPlausibleRleImageSize(layout.imageSize, dataSize)) RaiseInvalidBitmap();

  const Bytes data = input.Take(dataSize);
  Bytes area(static_cast<std::size_t>(layout.imageSize));
  ExpandBmpRle(data, layout.bitCount, layout.rowSize, layout.topDown, area);

  Reshape(bitmap, PaletteFormat(layout.bitCount), MakePalette(std::move(colours), layout.bitCount), layout);
  for (std::int32_t m = 0; m < layout.height; ++m) {
    std::memcpy(bitmap.ScanLine(layout.height - 1 - m), area.data() + m * layout.rowSize,
                static_cast<std::size_t>(layout.rowSize));
  }
}

void LoadBmp(SequentialInput& input, TBitmap& bitmap) {
  const TBmpFile bmp = ReadHeaders(input);
  const TBitFields masks = ReadMasks(input, bmp);
  std::vector<os::PaletteEntry> colours = ReadColourTable(input, bmp);
  SkipToPixels(input, bmp);
  if (bmp.layout.compression == kBmpRle8 || bmp.layout.compression == kBmpRle4) {
    LoadRunLength(input, bmp, std::move(colours), bitmap);
  } else {
    LoadRows(input, bmp, masks, std::move(colours), bitmap);
  }
}

void MakeEmpty(TBitmap& bitmap) {
  bitmap.SetSize(0, 0);
  bitmap.SetPalette(0);
}

}  // namespace

void ReadBmp(TStream& stream, TBitmap& bitmap) {
  const std::int64_t position = stream.Position();
  const std::int64_t available = stream.Size() - position;
  if (available <= 0) {
    MakeEmpty(bitmap);
    return;
  }
  SequentialInput input(stream, available);
  try {
    LoadBmp(input, bitmap);
  } catch (...) {
    // The load's own failure is the one to report, not one of emptying the bitmap.
    try {
      MakeEmpty(bitmap);
    } catch (...) {
    }
    throw;
  }
}

}  // namespace rtl
