#pragma once

#include "rtl/exception.h"

namespace rtl {

// A bitmap asked for something it cannot do: a size it cannot hold, a row it does not have,
// a conversion it does not make.
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };

}  // namespace rtl
