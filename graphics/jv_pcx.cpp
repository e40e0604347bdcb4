/*
 * Connects the PCX reader and writer to the bitmap's stream methods, and registers a factory under
 * "pcx" that makes a new object on each call.
 */
#include "graphics/jv_pcx.h"

#include <memory>

#include "graphics/pcx_reader.h"
#include "graphics/pcx_writer.h"
#include "rtl/picture_formats.h"

namespace graphics {

void TJvPcx::LoadFromStream(rtl::TStream& stream) { ReadPcx(stream, *this); }

void TJvPcx::SaveToStream(rtl::TStream& stream) { WritePcx(*this, stream); }

void RegisterPcxFormat() {
  rtl::RegisterPictureFormat("pcx", "PCX Image", [] { return std::make_unique<TJvPcx>(); });
}

void UnregisterPcxFormat() { rtl::UnregisterPictureFormat("pcx"); }

}  // namespace graphics
