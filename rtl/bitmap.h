#pragma once
// A device-independent bitmap: rows padded to 4 bytes in one block, bottom-up like a DIB, so
// row 0 (the top) is the last row in memory, unless it is told to keep its rows top-down. It
// owns its palette once handed one.

#include <cstdint>
#include <vector>

#include "os/os.h"
#include "rtl/palette.h"
#include "rtl/pixel_format.h"

namespace rtl {

class TStream;

// How the rows lie in memory: bottom-up (each following row one row length lower, as a DIB
// keeps them) or top-down (row 0 first). Row y is the same picture row either way. The fixed
// base type makes any int a value the setter can look at and refuse.
enum TRowOrder : int { roBottomUp, roTopDown };

struct TRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const TRect&) const = default;
};

class TBitmap {
 public:
  TBitmap() = default;
  virtual ~TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // A size of 0 in either direction empties the image. Otherwise the image is made in the
  // current format; what fits of the old pixels stays, new pixels are 0.
  void SetSize(std::int32_t width, std::int32_t height);
  bool Empty() const { return pixels_.empty(); }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts every pixel to the same colour in the new layout; on an empty bitmap it only
  // sets the layout of the image sized next.
  void SetPixelFormat(TPixelFormat format);

  // The first byte of row y, 0 being the top row, whatever the row order.
  std::uint8_t* ScanLine(std::int32_t y);
  const std::uint8_t* ScanLine(std::int32_t y) const;
  std::int64_t RowStride() const { return rtl::RowStride(width_, format_); }

  // The row order and the three flags below are part of what a picture class offers its users
  // (the PCX reader sets the flags as its format defines them); only tests read them today.
  TRowOrder RowOrder() const { return rowOrder_; }
  // Lays the rows out in memory in that order; every row keeps its pixels, so the picture
  // stays as it was. Sizes and format changes keep the order.
  void SetRowOrder(TRowOrder order);

  os::PaletteHandle Palette() const { return palette_.Get(); }
  // Takes the handle over (0 for none); the palette held before is released.
  void SetPalette(os::PaletteHandle palette);
  bool Monochrome() const { return monochrome_; }
  void SetMonochrome(bool monochrome) { monochrome_ = monochrome; }
  bool IgnorePalette() const { return ignorePalette_; }
  void SetIgnorePalette(bool ignore) { ignorePalette_ = ignore; }
  bool PaletteModified() const { return paletteModified_; }
  void SetPaletteModified(bool modified) { paletteModified_ = modified; }

  TRect ClipRect() const { return {0, 0, width_, height_}; }

  // Reads one BMP file from the stream's current position (see rtl/bmp_reader.h).
  virtual void LoadFromStream(TStream& stream);
  // Writes a BMP file in the bitmap's own pixel format. Not const: a file format that cannot
  // hold the bitmap's format converts the bitmap before saving it.
  virtual void SaveToStream(TStream& stream);

 private:
  std::vector<std::uint8_t> AllocateImage(std::int32_t width, std::int32_t height, TPixelFormat format) const;
  std::uint8_t* RowAddress(std::int32_t y) const;
  // Where row y of an image of that height and row length starts in its block.
  std::int64_t RowOffset(std::int32_t y, std::int32_t height, std::int64_t stride) const;

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  TPixelFormat format_ = pfDevice;
  TRowOrder rowOrder_ = roBottomUp;
  std::vector<std::uint8_t> pixels_;
  TOwnedPalette palette_;
  bool monochrome_ = false;
  bool ignorePalette_ = false;
  bool paletteModified_ = false;
};

}  // namespace rtl
