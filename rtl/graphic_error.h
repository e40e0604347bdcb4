#pragma once

#include "rtl/exception.h"

namespace rtl {

// A bitmap asked for something it cannot do: a size it cannot hold, a row it does not have,
// a conversion it does not make.
class EInvalidGraphicOperation : public Exception {
  using Exception::Exception;
};

// Picture bytes that no bitmap can be made of.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
inline constexpr const char* kInvalidBitmapText = "Bitmap image is not valid";
// Raises EInvalidGraphic with that text, at the address of the call.
[[noreturn, gnu::noinline]] void RaiseInvalidBitmap();

// The system refused a graphics object, such as a palette.
class EOutOfResources : public EOutOfMemory {
  using EOutOfMemory::EOutOfMemory;
};
inline constexpr const char* kOutOfResourcesText = "Out of system resources";

}  // namespace rtl
