#pragma once
// Inflates an entry's zlib stream straight from the archive file to learn whether it holds
// exactly what its record says. The output is counted and dropped unless asked for, so a
// size field never decides how much is allocated.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rtl/stream.h"

namespace lod {

// Takes data a piece at a time, as it is read or inflated.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;
// A sink that appends to the vector, which must outlive it.
ByteSink AppendingTo(std::vector<std::uint8_t>& data);

enum class StreamEnd { Ended, Damaged, CutShort, LongerThanSize };

struct InflationOutcome {
  StreamEnd end = StreamEnd::Ended;
  std::int64_t produced = 0;  // stops just past `size` when the stream is longer
  std::int64_t consumed = 0;  // packed bytes the stream used
  std::string damage;         // zlib's own words on a damaged stream
};

// The `packedLength` bytes at `offset`, which the caller has found inside the file. The first
// `size` bytes produced go to the sink when one is given, and no more.
InflationOutcome InflatePackedData(rtl::TStream& file, std::int64_t offset, std::int32_t packedLength,
                                   std::int32_t size, const ByteSink& sink);

}  // namespace lod
