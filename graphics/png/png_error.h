#pragma once

#include <string>

#include "rtl/exception.h"

namespace graphics {

// A PNG file that cannot be read, or a picture a PNG file cannot hold. The message says why in
// plain words, without naming the file.
class EPngError : public rtl::Exception {
  using rtl::Exception::Exception;
};

// What one of libspng's error codes means for the file being read.
std::string PngErrorText(int spngError);

[[noreturn]] void RaisePngError(int spngError);

}  // namespace graphics
