/*
 * Wraps zlib's set-up and release in owning objects and decompresses from a source stream on
 * demand. Read feeds inflate from a 64 KiB buffer, and input left over from one call stays in the
 * z_stream for the next. Zlib results that can fail go through Check, which turns failures into
 * EZlibError.
 */
#include "rtl/zlib_stream.h"

#include "rtl/exception.h"

namespace rtl {

namespace {

constexpr const char* kZlibErrorText = "Error";

// Every negative zlib result is a failure; so is a request for a preset dictionary, which
// no stream of ours uses and which would otherwise stall the read forever.
[[gnu::noinline]] int Check(int result) {
  // The return address is that of Check's caller, which holds only while Check is not inlined.
  if (result < 0 || result == Z_NEED_DICT) RaiseAt(EZlibError(kZlibErrorText), __builtin_return_address(0));
  return result;
}

}  // namespace

TDeflater::TDeflater() {
  Check(deflateInit2(&stream_, kZlibDefaultLevel, Z_DEFLATED, kZlibWindowBits, kZlibMemoryLevel, Z_DEFAULT_STRATEGY));
}

TDeflater::~TDeflater() { deflateEnd(&stream_); }

TInflater::TInflater() { Check(inflateInit2(&stream_, kZlibWindowBits)); }

TInflater::~TInflater() { inflateEnd(&stream_); }

TDecompressionStream::TDecompressionStream(TStream& source) : source_(source), buffer_(kZlibBufferSize) {}

std::int32_t TDecompressionStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0 || ended_) return 0;
  zstream_.next_out = static_cast<Bytef*>(buffer);
  zstream_.avail_out = static_cast<uInt>(count);
  while (zstream_.avail_out > 0) {
    if (zstream_.avail_in == 0) {
      const std::int32_t pulled = source_.Read(buffer_.data(), kZlibBufferSize);
      // The source ran dry before the compressed data ended. The caller gets a short count, and as
      // ended_ stays false a later Read asks the source again.
      if (pulled <= 0) break;
      zstream_.next_in = buffer_.data();
      zstream_.avail_in = static_cast<uInt>(pulled);
    }
    if (Check(inflate(&zstream_, Z_NO_FLUSH)) == Z_STREAM_END) {
      // Later reads return 0 at once. The source may by now stand past the end of the compressed
      // data, as it is read in whole pieces.
      ended_ = true;
      break;
    }
  }
  const auto done = static_cast<std::int32_t>(count - static_cast<std::int32_t>(zstream_.avail_out));
  produced_ += done;
  return done;
}

std::int32_t TDecompressionStream::Write(const void*, std::int32_t) {
  RaiseAt(EZlibError("Invalid stream operation"), __builtin_return_address(0));
}

std::int64_t TDecompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // The one Seek allowed asks for the position, counted in decompressed bytes. So Position works,
  // while the inherited Size raises when it seeks to the end.
  if (offset == 0 && origin == SeekOrigin::Current) return produced_;
  RaiseAt(EZlibError("Invalid stream operation"), __builtin_return_address(0));
}

}  // namespace rtl
