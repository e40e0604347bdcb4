#include "lod/archive/extraction.h"

#include <algorithm>
#include <string>

#include "lod/archive/data_range.h"
#include "lod/archive/lod_exception.h"
#include "rtl/exception.h"
#include "rtl/zlib_stream.h"

namespace lod {

using support::TByteDynArray;

namespace {

// Reads until the count is reached or the source ends; returns how many bytes it read.
std::int32_t ReadAvailable(rtl::TStream& source, std::uint8_t* buffer, std::int32_t count) {
  std::int32_t done = 0;
  while (done < count) {
    const std::int32_t read = source.Read(buffer + done, count - done);
    if (read <= 0) break;
    done += read;
  }
  return done;
}

// Grows with what the source gives, never sized by the record's claim alone.
TByteDynArray ReadUpTo(rtl::TStream& source, std::int32_t size, std::int64_t backed) {
  TByteDynArray data;
  data.reserve(static_cast<std::size_t>(backed));
  while (data.size() < static_cast<std::size_t>(size)) {
    const std::size_t done = data.size();
    const std::size_t left = static_cast<std::size_t>(size) - done;
    const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(left, rtl::kZlibBufferSize));
    data.resize(done + static_cast<std::size_t>(piece));
    const std::int32_t read = ReadAvailable(source, data.data() + done, piece);
    if (read < piece) {
      data.resize(done + static_cast<std::size_t>(read));
      break;
    }
  }
  return data;
}

}  // namespace

TByteDynArray ReadEntryData(rtl::TStream& file, const TLodEntry& entry) {
  // A size or place that no entry can have comes from a damaged table; sizing or seeking by it
  // would read nonsense.
  if (entry.Size < 0 || entry.Offset < 0) rtl::RaiseReadError();
  const std::int64_t fileSize = file.Size();
  file.SeekExactly(entry.Offset);
  TByteDynArray data;
  if (entry.PackedSize != 0) {
    rtl::TDecompressionStream unpacked(file);
    data = ReadUpTo(unpacked, entry.Size, BackedLength(entry, fileSize));
  } else {
    data = ReadUpTo(file, entry.Size, BackedLength(entry, fileSize));
  }
  if (data.size() < static_cast<std::size_t>(entry.Size) && entry.Size > fileSize) {
    rtl::Raise<ELodException>("The entry \"" + entry.NameText() + "\" claims " + std::to_string(entry.Size) +
                              " bytes, but the archive holds " + std::to_string(data.size()) + " of them and is only " +
                              std::to_string(fileSize) + " bytes long");
  }
  data.resize(static_cast<std::size_t>(entry.Size), 0);
  return data;
}

}  // namespace lod
