#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lod {

inline constexpr std::int32_t kTypeDefault = 1;
inline constexpr std::int32_t kTypeText = 2;
inline constexpr std::int32_t kTypeMask = 79;
inline constexpr std::int32_t kTypeFont = 80;
inline constexpr std::int32_t kTypePalette = 96;

// The entry type for a name's extension; a sprite definition carries its own in its first
// four bytes.
std::int32_t EntryTypeFor(const std::string& name, std::span<const std::uint8_t> data);

}  // namespace lod
