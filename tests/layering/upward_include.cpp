// Built only by the layering test, which expects it to fail: the support layer must not see
// the archive's headers above it.
#include "lod/archive/lod.h"
