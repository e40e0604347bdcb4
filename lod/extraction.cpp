#include <string>

#include "lod/lod.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "rtl/zlib_stream.h"

namespace lod {

namespace {

// Reads until the count is reached or the source ends; what is not read stays as it was.
void ReadAvailable(rtl::TStream& source, std::uint8_t* buffer, std::int32_t count) {
  std::int32_t done = 0;
  while (done < count) {
    const std::int32_t read = source.Read(buffer + done, count - done);
    if (read <= 0) return;
    done += read;
  }
}

TByteDynArray ReadEntryData(rtl::TStream& file, const TLodEntry& entry) {
  // A size or place that no entry can have comes from a damaged table; sizing or seeking by it
  // would read nonsense.
  if (entry.Size < 0 || entry.Offset < 0) rtl::RaiseReadError();
  file.SeekExactly(entry.Offset);
  TByteDynArray data(static_cast<std::size_t>(entry.Size), 0);
  if (entry.PackedSize != 0) {
    rtl::TDecompressionStream unpacked(file);
    ReadAvailable(unpacked, data.data(), entry.Size);
  } else {
    ReadAvailable(file, data.data(), entry.Size);
  }
  return data;
}

}  // namespace

void TLOD::Extract(std::int32_t index, const std::string& fileName) {
  if (index < 0 || static_cast<std::size_t>(index) >= Entries.size()) {
    rtl::Raise<ELodException>("List index out of bounds (" + std::to_string(index) + ")");
  }
  const TLodEntry& entry = Entries[static_cast<std::size_t>(index)];
  if (hold_ != nullptr) {
    LastData = ReadEntryData(hold_->File(), entry);
  } else {
    LastData = ReadEntryData(*OpenArchiveFile(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite, WaitWhileInUse), entry);
  }
  if (!fileName.empty()) support::ReplaceFileBytes(fileName, LastData);
}

}  // namespace lod
