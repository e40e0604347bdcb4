// BMP files: the BMP file reader with its repairs in front of the bitmap's loader, and the
// loader fed directly, as it reads the files that reach it unchanged.

#include <cstdlib>
#include <vector>

#include "bitmap_probe.h"
#include "graphics/bmp_file_reader.h"
#include "rtl/byte_reader.h"
#include "rtl/exception.h"
#include "support/array_stream.h"

namespace {

std::uint32_t sink = 0;

// A run-length file expands to the image its header states, whatever its own length: a few
// bytes can legitimately ask for an image of up to 2 GiB, which the allocation cap would
// report. Such files are left out; every other file is read however large it claims to be,
// since its pixel bytes must be there before the image is made.
constexpr std::int64_t kLargestRunLengthImage = 4 << 20;

bool IsLargeRunLengthImage(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 54) return false;
  rtl::ByteReader reader(bytes);
  reader.Skip(14);
  const std::uint32_t infoSize = reader.U32();
  const std::int64_t width = reader.I32();
  const std::int64_t height = reader.I32();
  reader.Skip(2);
  const std::int64_t bitCount = reader.U16();
  const std::uint32_t compression = reader.U32();
  if (infoSize < 40 || (compression != 1 && compression != 2)) return false;
  const std::int64_t pixels = std::abs(width) * std::abs(height);  // below 2^62
  return bitCount > 0 && pixels > kLargestRunLengthImage * 8 / bitCount;
}

void ThroughFileReader(std::vector<std::uint8_t> bytes) {
  support::TKwArrayStream stream(bytes);
  try {
    sink += fuzz::TouchEveryRow(*graphics::LoadBmpStream(stream));
  } catch (const rtl::Exception&) {
  }
}

// Into a bitmap that already holds a picture, as a caller's target would.
void ThroughFileReaderIntoTarget(std::vector<std::uint8_t> bytes) {
  support::TKwArrayStream stream(bytes);
  rtl::TBitmap target;
  target.SetPixelFormat(rtl::pf24bit);
  target.SetSize(3, 2);
  try {
    sink += fuzz::TouchEveryRow(graphics::LoadBmpStream(stream, target));
  } catch (const rtl::Exception&) {
    sink += fuzz::TouchEveryRow(target);
  }
}

void ThroughLoader(std::vector<std::uint8_t> bytes) {
  support::TKwArrayStream stream(bytes);
  rtl::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
  } catch (const rtl::Exception&) {
    FUZZ_CHECK(bitmap.Empty());
  }
  sink += fuzz::TouchEveryRow(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::InputBytes(data, size);
  const std::vector<std::uint8_t> bytes(input.begin(), input.end());
  if (IsLargeRunLengthImage(bytes)) return 0;
  ThroughFileReader(bytes);
  ThroughFileReaderIntoTarget(bytes);
  ThroughLoader(bytes);
  return 0;
}
