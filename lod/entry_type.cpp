/*
 * Chooses a record's type from its name's extension in either case; only .DEF also looks at the
 * data, and unknown extensions get kTypeDefault.
 */
#include "lod/entry_type.h"

#include "rtl/ascii.h"
#include "support/path.h"

namespace lod {

std::int32_t EntryTypeFor(const std::string& name, std::span<const std::uint8_t> data) {
  const std::string extension = rtl::UpperCaseAscii(support::PathExt(name));
  if (extension.size() != 4) return kTypeDefault;
  if (extension == ".PAL") return kTypePalette;
  if (extension == ".DEF") {
    if (data.size() < 4) return kTypeDefault;
    // Low byte first: 42 00 00 00 in hex gives 66. Widening before the shift keeps a high fourth
    // byte out of a signed int.
    return static_cast<std::int32_t>(std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                                     std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24);
  }
  if (extension == ".MSK" || extension == ".MSG") return kTypeMask;
  if (extension == ".FNT") return kTypeFont;
  if (extension == ".TXT") return kTypeText;
  return kTypeDefault;
}

}  // namespace lod
