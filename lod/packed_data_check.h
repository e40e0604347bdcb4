#pragma once
// Inflates an entry's zlib stream straight from the archive file to learn whether it holds
// exactly what its record says. The output is counted and dropped unless asked for, so a
// size field never decides how much is allocated.

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/stream.h"

namespace lod {

enum class StreamEnd { Ended, Damaged, CutShort, LongerThanSize };

struct InflationOutcome {
  StreamEnd end = StreamEnd::Ended;
  std::int64_t produced = 0;  // stops just past `size` when the stream is longer
  std::int64_t consumed = 0;  // packed bytes the stream used
  std::string damage;         // zlib's own words on a damaged stream
};

// The `packedLength` bytes at `offset`, which the caller has found inside the file. The first
// `size` bytes produced go into `kept` when one is given.
InflationOutcome InflatePackedData(rtl::TStream& file, std::int64_t offset, std::int32_t packedLength,
                                   std::int32_t size, std::vector<std::uint8_t>* kept);

}  // namespace lod
