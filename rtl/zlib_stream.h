#pragma once
// zlib streams in the archive's framing: the set-up of each direction, owned, and a stream
// that decompresses from another stream.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "rtl/stream.h"

namespace rtl {

inline constexpr int kZlibDefaultLevel = 6;
inline constexpr int kZlibWindowBits = 15;
inline constexpr int kZlibMemoryLevel = 8;
inline constexpr std::int32_t kZlibBufferSize = 64 * 1024;

// A z_stream set up for deflate at the default level with a 32 KiB window, memory level 8 and
// the default strategy, released with its owner. A set-up zlib refuses raises EZlibError
// "Error".
class TDeflater {
 public:
  TDeflater();
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

// The same for inflate with a window of up to 32 KiB.
class TInflater {
 public:
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

// Read-only. Pulls the source in 64 KiB pieces; a source that ends early ends the read.
class TDecompressionStream : public TStream {
 public:
  explicit TDecompressionStream(TStream& source);
  TDecompressionStream(const TDecompressionStream&) = delete;
  TDecompressionStream& operator=(const TDecompressionStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 private:
  TStream& source_;
  TInflater inflater_;
  z_stream& zstream_ = inflater_.Stream();
  std::vector<Bytef> buffer_;
  std::int64_t produced_ = 0;
  bool ended_ = false;
};

}  // namespace rtl
