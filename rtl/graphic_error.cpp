/*
 * Raises the invalid-bitmap failure with its caller's address.
 */
#include "rtl/graphic_error.h"

namespace rtl {

void RaiseInvalidBitmap() { RaiseAt(EInvalidGraphic(kInvalidBitmapText), __builtin_return_address(0)); }

}  // namespace rtl
