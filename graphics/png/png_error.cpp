/*
 * Translates libspng's error codes into plain clauses and raises them as EPngError, except for a
 * failed allocation, which leaves as the runtime's out-of-memory error.
 */
#include "graphics/png/png_error.h"

#include <spng.h>

namespace graphics {

std::string PngErrorText(int spngError) {
  switch (spngError) {
    case SPNG_ESIGNATURE: return "it is not a PNG file (it does not start as one)";
    case SPNG_IO_EOF:
    case SPNG_EIDAT_TOO_SHORT: return "the file ends before the picture does (it is cut short)";
    case SPNG_ECHUNK_CRC: return "a chunk's checksum is wrong (the file is damaged)";
    case SPNG_EZLIB:
    case SPNG_EIDAT_STREAM: return "its compressed pixel data is damaged";
    case SPNG_ENOPLTE: return "it is an indexed picture without a palette (the file is damaged)";
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT: return "its header gives a width or height no PNG file may have (the file is damaged)";
    // The reader sets these limits itself, so a size that PNG allows but a picture entry does not
    // ends here and is not called damage.
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
    case SPNG_EOVERFLOW: return "the picture is too large for a picture entry";
    case SPNG_ECHUNK_LIMITS:
      return "a chunk is longer than the file, or holds text or a colour profile too large to read";
    // SPNG_EMEM has no case and would land here, so RaisePngError takes it out first.
    default: return std::string("libspng says: ") + spng_strerror(spngError);
  }
}

void RaisePngError(int spngError) {
  if (spngError == SPNG_EMEM) rtl::RaiseOutOfMemory();
  rtl::Raise<EPngError>(PngErrorText(spngError));
}

}  // namespace graphics
