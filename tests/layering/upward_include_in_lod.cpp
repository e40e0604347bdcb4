// Built only by the layering test, which expects it to fail: the picture record, below the
// archive, must not see the archive's headers.
#include "lod/archive/lod.h"
