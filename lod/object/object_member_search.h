#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lod {

// Where a member of an object package begins its data: right after the first member header,
// the object name byte for byte and then the extension in any letter case (the user's locale
// decides), that stands at `from` or right after a zero byte at or after it. Nothing when no
// such header lies wholly inside the package.
std::optional<std::size_t> FindMemberData(std::span<const std::uint8_t> package, std::size_t from,
                                          std::string_view name, std::string_view extension);

}  // namespace lod
