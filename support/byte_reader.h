#pragma once
// The parsers of this layer and above read untrusted bytes through the runtime's cursor.

#include "rtl/byte_reader.h"

namespace support {

using rtl::ByteReader;

}  // namespace support
