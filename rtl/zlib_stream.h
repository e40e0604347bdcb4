#pragma once
// Streams that compress into, or decompress from, another stream in zlib framing.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "rtl/stream.h"

namespace rtl {

inline constexpr int kZlibDefaultLevel = 6;
inline constexpr int kZlibWindowBits = 15;
inline constexpr int kZlibMemoryLevel = 8;
inline constexpr std::int32_t kZlibBufferSize = 64 * 1024;

// Write-only. Finish() must be called to complete the zlib stream.
class TCompressionStream : public TStream {
 public:
  explicit TCompressionStream(TStream& destination, int level = kZlibDefaultLevel);
  ~TCompressionStream() override;
  TCompressionStream(const TCompressionStream&) = delete;
  TCompressionStream& operator=(const TCompressionStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  void Finish();

 private:
  void FlushOutput();

  TStream& destination_;
  z_stream zstream_{};
  std::vector<Bytef> buffer_;
  std::int64_t consumed_ = 0;
};

// Read-only. Pulls the source in 64 KiB pieces; a source that ends early ends the read.
class TDecompressionStream : public TStream {
 public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;
  TDecompressionStream(const TDecompressionStream&) = delete;
  TDecompressionStream& operator=(const TDecompressionStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 private:
  TStream& source_;
  z_stream zstream_{};
  std::vector<Bytef> buffer_;
  std::int64_t produced_ = 0;
  bool ended_ = false;
};

}  // namespace rtl
