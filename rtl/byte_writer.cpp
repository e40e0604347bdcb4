#include "rtl/byte_writer.h"

#include "rtl/exception.h"

namespace rtl {

std::uint8_t* ByteWriter::ReserveSlowly(std::size_t count) {
  if (!growing_) RaiseRangeError();
  grown_.resize(position_ + count);
  std::uint8_t* into = grown_.data() + position_;
  position_ += count;
  return into;
}

}  // namespace rtl
