/*
 * Gives archive failures their own type, still catchable as rtl::Exception.
 */
#pragma once

#include "rtl/exception.h"

namespace lod {

class ELodException : public rtl::Exception {
  using Exception::Exception;
};

}  // namespace lod
