#pragma once
// Archives as other tools (or damage) leave them: any records, any offsets, any order. The
// bytes are laid out by hand, independent of the code under test.

#include <cstdint>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace testing_support {

struct RawRecord {
  std::string name;
  std::int32_t offset = 0;
  std::int32_t size = 0;
  std::int32_t type = 1;
  std::int32_t packedSize = 0;
};

// A header, the records, and zero bytes up to `fileSize` (at least the end of the table).
Bytes BuildArchive(const std::vector<RawRecord>& records, std::size_t fileSize);
void PutBytes(Bytes& file, std::size_t at, const Bytes& bytes);
// The 32 bytes of the table record at `index`.
Bytes RecordBytes(const Bytes& file, std::size_t index);

}  // namespace testing_support
