// PNG files: a file that reads as a picture record writes as a PNG file that reads back as the
// same record, byte for byte and of the same type.

#include "fuzz_check.h"
#include "graphics/png/png_reader.h"
#include "lod/png/picture_png.h"
#include "rtl/exception.h"

namespace {

// A few KB of 1-bit rows can legitimately stand for a record of hundreds of MB, which the
// allocation cap would report. Such files are left out before anything is decoded.
constexpr std::size_t kLargestRecordPixels = std::size_t{32} << 20;

bool IsLargePicture(std::span<const std::uint8_t> file) {
  try {
    const graphics::PngReader reader(file);
    return reader.DecodedSize(reader.Header().Indexed() ? 1 : 3) > kLargestRecordPixels;
  } catch (const rtl::Exception&) {
    return false;
  }
}

// PngFileOfRecord refuses only records of no pixels, which no PNG file reads as.
void CheckWritesBack(const lod::TPictureRecord& record) {
  try {
    const lod::TPictureRecord again = lod::RecordOfPngFile(lod::PngFileOfRecord(record.Data));
    FUZZ_CHECK(again.EntryType == record.EntryType);
    FUZZ_CHECK(again.Data == record.Data);
  } catch (const rtl::Exception& failure) {
    std::fprintf(stderr, "a record read from a PNG file does not write and read back: %s\n", failure.Message().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::InputBytes(data, size);
  if (IsLargePicture(file)) return 0;
  lod::TPictureRecord record;
  try {
    record = lod::RecordOfPngFile(file);
  } catch (const rtl::Exception&) {
    return 0;
  }
  CheckWritesBack(record);
  return 0;
}
