#include "graphics/bmp_repair.h"

#include <algorithm>
#include <vector>

#include "rtl/bmp_rle.h"
#include "rtl/byte_reader.h"
#include "rtl/byte_writer.h"
#include "rtl/checked_size.h"
#include "rtl/exception.h"
#include "rtl/graphic_error.h"

namespace graphics {

namespace {

// The 32-bit fields the repairs rewrite, by their offset in the file.
enum class TBmpField : std::size_t { bfSize = 2, biHeight = 22, biCompression = 30, biSizeImage = 34 };

void WriteField(rtl::TMemoryStream& block, TBmpField field, std::uint32_t value) {
  const std::span<std::uint8_t> bytes(block.Memory(), static_cast<std::size_t>(block.Size()));
  rtl::ByteWriter(bytes.subspan(static_cast<std::size_t>(field))).U32(value);
}

// The bytes from the stream's position to its end, 0 when it cannot tell.
std::int64_t BytesLeft(rtl::TStream& stream) {
  const std::int64_t position = stream.Position();
  const std::int64_t size = stream.Size();
  return position < 0 ? 0 : std::max<std::int64_t>(size - position, 0);
}

// bfOffBits + the image size: the whole file a conversion builds in memory. "Bitmap image is
// not valid" when bfOffBits lies inside the two headers or the file would not fit in a memory
// stream.
std::int32_t ConvertedFileSize(std::uint32_t offBits, const rtl::TBmpImageSize& size) {
  if (offBits < static_cast<std::uint32_t>(kBmpHeaderBlockSize)) rtl::RaiseInvalidBitmap();
  const std::int64_t fileSize = std::int64_t{offBits} + size.imageSize;
  if (fileSize > rtl::kMaxImageSize) rtl::RaiseInvalidBitmap();
  return static_cast<std::int32_t>(fileSize);
}

// Grows the header block to fileSize bytes and reads file bytes 54 up to bfOffBits into it
// from the source; what the file does not have of them is zero, and so is the pixel area,
// which it returns.
std::span<std::uint8_t> GrowIntoConvertedFile(rtl::TMemoryStream& block, std::uint32_t offBits, std::int32_t fileSize,
                                              rtl::TStream& source) {
  // Between the headers and the pixels lie the masks and the colour table: what the file holds
  // of them, and at most the whole of them missing at its end. A bfOffBits far past both
  // would have a few bytes of file take gigabytes of memory.
  constexpr std::int64_t kLargestMasksAndColours = rtl::kBmpMasksSize + rtl::kMaxColourEntries * 4;
  if (std::int64_t{offBits} - kBmpHeaderBlockSize > std::max(BytesLeft(source), kLargestMasksAndColours)) {
    rtl::RaiseInvalidBitmap();
  }
  block.SetSize(fileSize);
  const std::span<std::uint8_t> file(block.Memory(), static_cast<std::size_t>(fileSize));
  const std::span<std::uint8_t> masksAndColours = file.subspan(kBmpHeaderBlockSize, offBits - kBmpHeaderBlockSize);
  std::fill(file.begin() + kBmpHeaderBlockSize, file.end(), std::uint8_t{0});
  source.Read(masksAndColours.data(), static_cast<std::int32_t>(masksAndColours.size()));
  return file.subspan(offBits);
}

// Never more than the file has, so a bfSize that overstates the data costs no memory.
std::vector<std::uint8_t> ReadCompressedData(rtl::TStream& source, std::uint32_t length) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min<std::int64_t>(length, BytesLeft(source))));
  const std::int32_t read = source.Read(data.data(), static_cast<std::int32_t>(data.size()));
  data.resize(static_cast<std::size_t>(std::max(read, 0)));
  return data;
}

}  // namespace

std::optional<TBmpHeaderBlock> ParseBmpHeaderBlock(std::span<const std::uint8_t> block) {
  if (block.size() < static_cast<std::size_t>(kBmpHeaderBlockSize)) return std::nullopt;
  TBmpHeaderBlock header;
  header.file = rtl::ParseBmpFileHeaderFields(block.first(rtl::kBmpFileHeaderSize));
  rtl::ByteReader in(block.subspan(rtl::kBmpFileHeaderSize));
  if (in.U32() != rtl::kBmpInfoHeaderSize) return std::nullopt;
  header.info = rtl::ParseBmpInfoHeader(rtl::kBmpInfoHeaderSize, in.Bytes(rtl::kBmpInfoHeaderSize - 4));
  return header;
}

TBmpRepair ChooseBmpRepair(const TBmpHeaderBlock& header) {
  const rtl::TBmpInfoHeader& info = header.info;
  const bool uncompressed = info.compression == rtl::kBmpRgb || info.compression == rtl::kBmpBitFields;
  if (uncompressed && info.height < 0) return TBmpRepair::FlipTopDown;
  if (info.compression == rtl::kBmpRle8 && info.bitCount == 8) return TBmpRepair::ExpandRle8;
  return uncompressed ? TBmpRepair::RepairImageSize : TBmpRepair::None;
}

void RepairBmpImageSize(const TBmpHeaderBlock& header, rtl::TMemoryStream& block) {
  const rtl::TBmpImageSize size = rtl::BmpImageSize(header.info.width, header.info.height, header.info.bitCount);
  WriteField(block, TBmpField::biSizeImage, static_cast<std::uint32_t>(size.imageSize));
}

void FlipBmpTopDown(const TBmpHeaderBlock& header, rtl::TMemoryStream& block, rtl::TStream& source) {
  const std::uint32_t offBits = header.file.offBits;
  const rtl::TBmpImageSize size = rtl::BmpImageSize(header.info.width, header.info.height, header.info.bitCount);
  const std::int32_t fileSize = ConvertedFileSize(offBits, size);
  // A short file fails here rather than after a header's worth of memory has been taken.
  const std::int64_t needed = std::int64_t{offBits} - kBmpHeaderBlockSize + size.imageSize;
  if (size.imageSize > 0 && BytesLeft(source) < needed) rtl::RaiseReadError();

  WriteField(block, TBmpField::biHeight, static_cast<std::uint32_t>(size.rows));
  WriteField(block, TBmpField::biSizeImage, static_cast<std::uint32_t>(size.imageSize));
  WriteField(block, TBmpField::bfSize, static_cast<std::uint32_t>(fileSize));
  const std::span<std::uint8_t> pixels = GrowIntoConvertedFile(block, offBits, fileSize, source);
  if (size.rowSize == 0) return;
  for (std::int64_t fileRow = 0; fileRow < size.rows; ++fileRow) {
    const std::int64_t memoryRow = size.rows - 1 - fileRow;
    source.ReadBuffer(pixels.data() + memoryRow * size.rowSize, static_cast<std::int32_t>(size.rowSize));
  }
}

void ExpandBmpRle8(const TBmpHeaderBlock& header, rtl::TMemoryStream& block, rtl::TStream& source) {
  const rtl::TBmpFileHeader& file = header.file;
  const rtl::TBmpImageSize size = rtl::BmpImageSize(header.info.width, header.info.height, 8);
  if (file.fileSize < file.offBits) rtl::RaiseInvalidBitmap();
  const std::int32_t fileSize = ConvertedFileSize(file.offBits, size);
  const std::int64_t dataSize = std::min<std::int64_t>(file.fileSize - file.offBits, BytesLeft(source));
  if (!rtl::IsPlausibleRleImageSize(size.imageSize, dataSize)) rtl::RaiseInvalidBitmap();

  const std::span<std::uint8_t> pixels = GrowIntoConvertedFile(block, file.offBits, fileSize, source);
  const std::vector<std::uint8_t> compressed = ReadCompressedData(source, file.fileSize - file.offBits);
  WriteField(block, TBmpField::biCompression, rtl::kBmpRgb);
  WriteField(block, TBmpField::biSizeImage, static_cast<std::uint32_t>(size.imageSize));
  WriteField(block, TBmpField::bfSize, static_cast<std::uint32_t>(fileSize));
  WriteField(block, TBmpField::biHeight, static_cast<std::uint32_t>(size.rows));
  rtl::ExpandBmpRle(compressed, 8, size.rowSize, header.info.height < 0, pixels);
}

}  // namespace graphics
