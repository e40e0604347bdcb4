#pragma once

#include "rtl/exception.h"

namespace graphics {

// A PCX file the codec cannot read.
class EPcxError : public rtl::Exception {
  using rtl::Exception::Exception;
};

inline constexpr const char* kPcxInvalidFileText = "PCX: Invalid PCX file";
inline constexpr const char* kPcxUnknownFormatText = "PCX: Unknown format";
inline constexpr const char* kPcxNoPaletteText = "PCX: Unable to retrieve palette";

}  // namespace graphics
