// Built only by the layering test, which expects it to fail: above the OS seam only its one
// header is seen, never what a platform keeps beside it.
#include "os/posix/write_all.h"
