#include "lod/archive/compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "rtl/exception.h"
#include "rtl/zlib_stream.h"

namespace lod {

// One deflate call over the whole data into a buffer one byte shorter than the data: a stream
// that does not end inside it is not worth storing, and is abandoned where it overflows. The
// stream is the same as one written piece by piece, so stored bytes do not depend on this.
std::optional<rtl::TPageBuffer> CompressIfShorter(std::span<const std::uint8_t> data) {
  if (data.size() < kSmallestCompressed) return std::nullopt;
  if (data.size() > std::numeric_limits<uInt>::max()) rtl::RaiseRangeError();
  rtl::TDeflater deflater;
  z_stream& stream = deflater.Stream();
  const uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
  rtl::TPageBuffer packed(std::min<std::size_t>(bound, data.size() - 1));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = packed.Data();
  stream.avail_out = static_cast<uInt>(packed.Size());
  const int result = deflate(&stream, Z_FINISH);
  if (result == Z_STREAM_END) {
    packed.Shrink(stream.total_out);
    return packed;
  }
  if (result == Z_OK || result == Z_BUF_ERROR) return std::nullopt;  // out of room: not shorter
  rtl::Raise<rtl::EZlibError>("Error");
}

}  // namespace lod
