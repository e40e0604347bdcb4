#include "graphics/bmp_rle8_decoder.h"

#include <algorithm>

#include "support/byte_reader.h"

namespace graphics {

namespace {

enum : std::uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// The write position over the pixel area: it may wander outside, but writes are cut to the area.
class TRle8Writer {
 public:
  TRle8Writer(std::span<std::uint8_t> pixels, std::int64_t rowSize, bool topDown)
      : pixels_(pixels),
        end_(static_cast<std::int64_t>(pixels.size())),
        rowStep_(topDown ? -rowSize : rowSize),
        rowStart_(topDown ? end_ - rowSize : 0),
        position_(rowStart_) {}

  // The end of the area counts as inside: a run may end exactly there.
  bool Inside() const { return position_ >= 0 && position_ <= end_; }

  void Run(std::uint8_t count, std::uint8_t value) {
    std::fill_n(pixels_.begin() + position_, Writable(count), value);
    position_ += count;
  }
  void Copy(std::span<const std::uint8_t> bytes, std::uint8_t count) {
    std::copy_n(bytes.begin(), std::min<std::int64_t>(Writable(count), static_cast<std::int64_t>(bytes.size())),
                pixels_.begin() + position_);
    position_ += count;
  }
  void NextLine() {
    rowStart_ += rowStep_;
    position_ = rowStart_;
  }
  void Move(std::uint8_t dx, std::uint8_t dy) {
    position_ += dx + dy * rowStep_;
    rowStart_ += dy * rowStep_;
  }

 private:
  std::int64_t Writable(std::int64_t count) const { return std::min(count, end_ - position_); }

  std::span<std::uint8_t> pixels_;
  std::int64_t end_;
  std::int64_t rowStep_;
  std::int64_t rowStart_;
  std::int64_t position_;
};

}  // namespace

void DecodeBmpRle8(std::span<const std::uint8_t> data, std::span<std::uint8_t> pixels, std::int64_t rowSize,
                   bool topDown) {
  support::ByteReader reader(data);
  TRle8Writer writer(pixels, rowSize, topDown);
  while (reader.Remaining() >= 2 && writer.Inside()) {
    const std::uint8_t count = reader.U8();
    const std::uint8_t value = reader.U8();
    if (count > 0) {
      writer.Run(count, value);
    } else if (value == kEndOfLine) {
      writer.NextLine();
    } else if (value == kEndOfBitmap) {
      return;
    } else if (value == kDelta) {
      if (reader.Remaining() < 2) return;
      const std::uint8_t dx = reader.U8();
      writer.Move(dx, reader.U8());
    } else {
      // An absolute block, padded to an even length; both are cut at the end of the data.
      writer.Copy(reader.Bytes(std::min<std::size_t>(value, reader.Remaining())), value);
      if (value % 2 != 0 && reader.Remaining() > 0) reader.Skip(1);
    }
  }
}

}  // namespace graphics
