#include "rtl/byte_reader.h"

#include "rtl/exception.h"

namespace rtl {

void ByteReader::Short() { RaiseReadError(); }

}  // namespace rtl
