/*
 * Lays out an archive image by hand: a 92-byte header holding a signature, version 200 and the
 * record count, then one 32-byte record per entry, then zeros. Offsets and sizes are written as
 * given, and PutBytes can afterwards place data wherever they point.
 */
#include "archive_builder.h"

#include <algorithm>

namespace testing_support {

namespace {

void PutInt(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

}  // namespace

Bytes BuildArchive(const std::vector<RawRecord>& records, std::size_t fileSize) {
  // Starting from zeros pads short names. Two records with a fileSize of 100 still give 92 + 64 =
  // 156 bytes.
  Bytes file(std::max(fileSize, 92 + records.size() * 32), 0);
  PutBytes(file, 0, Bytes{'L', 'O', 'D', 0});
  PutInt(file, 4, 200);
  PutInt(file, 8, static_cast<std::int32_t>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t at = 92 + i * 32;
    std::copy(records[i].name.begin(), records[i].name.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    PutInt(file, at + 16, records[i].offset);
    PutInt(file, at + 20, records[i].size);
    PutInt(file, at + 24, records[i].type);
    PutInt(file, at + 28, records[i].packedSize);
  }
  return file;
}

// Overwrites in place and never grows the file, so the target range must already exist.
void PutBytes(Bytes& file, std::size_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes RecordBytes(const Bytes& file, std::size_t index) {
  const auto at = file.begin() + static_cast<std::ptrdiff_t>(92 + index * 32);
  return Bytes(at, at + 32);
}

}  // namespace testing_support
