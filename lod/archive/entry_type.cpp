/*
 * Chooses the type number from the extension in any letter case, with kTypeDefault for whatever it
 * does not recognise.
 */
#include "lod/archive/entry_type.h"

#include "rtl/ascii.h"
#include "rtl/byte_reader.h"
#include "support/path.h"

namespace lod {

std::int32_t EntryTypeFor(const std::string& name, std::span<const std::uint8_t> data) {
  const std::string extension = rtl::UpperCaseAscii(support::PathExt(name));
  if (extension.size() != 4) return kTypeDefault;
  if (extension == ".PAL") return kTypePalette;
  if (extension == ".DEF") {
    // Too short to hold a type of its own.
    if (data.size() < 4) return kTypeDefault;
    // The bytes 43 00 00 00 (hexadecimal) give type 67.
    return rtl::ByteReader(data).I32();
  }
  if (extension == ".MSK" || extension == ".MSG") return kTypeMask;
  if (extension == ".FNT") return kTypeFont;
  if (extension == ".TXT") return kTypeText;
  return kTypeDefault;
}

}  // namespace lod
