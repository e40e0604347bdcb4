/*
 * Inflates one member into a caller's string or byte array. The result grows step by step, and
 * each step must be filled before the next is added. A step that comes back short ends in an
 * error, so a normal return with a positive size means that exactly that many bytes arrived.
 */
#include "lod/object/member_decompression.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "lod/object/object_package_error.h"
#include "rtl/zlib_stream.h"

namespace lod {

namespace {

// The first step is the zlib stream's own buffer; each later one doubles what is there, so
// the result is moved a logarithmic number of times.
constexpr std::size_t kFirstStep = rtl::kZlibBufferSize;

// One Read may give fewer bytes than asked for, so only a result of zero or less counts as the
// end.
std::size_t ReadUntilEnd(rtl::TStream& source, std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const std::int32_t read = source.Read(buffer + done, static_cast<std::int32_t>(count - done));
    if (read <= 0) break;
    done += static_cast<std::size_t>(read);
  }
  return done;
}

[[noreturn]] void RaiseMemberCutShort(const std::string& member, std::int32_t size) {
  rtl::Raise<EObjectPackageError>("The object package's " + member + " member unpacks to fewer than the " +
                                  std::to_string(size) + " bytes its size field declares.");
}

}  // namespace

template <class Bytes>
void DecompressMember(rtl::TStream& source, std::int32_t size, const std::string& member, Bytes& result) {
  // Cleared before the size test, so a size of zero or below gives an empty result and not the
  // caller's old content.
  result.clear();
  if (size <= 0) return;
  const auto wanted = static_cast<std::size_t>(size);
  rtl::TDecompressionStream unpacked(source);
  std::size_t done = 0;
  while (done < wanted) {
    // A size of five first steps grows by 1, 1, 2 and 1 of them: the last step is cut to what is
    // still wanted.
    const std::size_t step = std::min(wanted - done, std::max(done, kFirstStep));
    result.resize(done + step);
    const std::size_t read = ReadUntilEnd(unpacked, reinterpret_cast<std::uint8_t*>(result.data()) + done, step);
    done += read;
    if (read < step) RaiseMemberCutShort(member, size);
  }
}

// The template's body is visible only here, so a further result type needs its own line or it will
// not link.
template void DecompressMember(rtl::TStream&, std::int32_t, const std::string&, std::string&);
template void DecompressMember(rtl::TStream&, std::int32_t, const std::string&, std::vector<std::uint8_t>&);

}  // namespace lod
