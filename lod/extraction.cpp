#include <algorithm>
#include <string>

#include "lod/lod.h"
#include "lod/record_soundness.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "rtl/zlib_stream.h"

namespace lod {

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

// What the source does not give is zero, as a cut file has always been read. Only up to the
// archive's own size, though: beyond it a few bytes of table could claim gigabytes of zeros.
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
                              " bytes, but the archive holds " + std::to_string(data.size()) +
                              " of them and is only " + std::to_string(fileSize) + " bytes long");
  }
  data.resize(static_cast<std::size_t>(entry.Size), 0);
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
