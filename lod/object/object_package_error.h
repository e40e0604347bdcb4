#pragma once

#include "rtl/exception.h"

namespace lod {

// A package that cannot be unpacked: its object name, a member or a member's data is missing
// or cut short.
class EObjectPackageError : public rtl::Exception {
  using Exception::Exception;
};

}  // namespace lod
