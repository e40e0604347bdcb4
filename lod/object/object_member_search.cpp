#include "lod/object/object_member_search.h"

#include <algorithm>

#include "os/os.h"
#include "rtl/byte_reader.h"

namespace lod {

namespace {

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsHeaderAt(std::span<const std::uint8_t> package, std::size_t at, std::string_view name,
                std::string_view extension) {
  if (at > package.size() || package.size() - at < name.size() + extension.size()) return false;
  rtl::ByteReader reader(package);
  reader.Skip(at);
  return AsText(reader.Bytes(name.size())) == name &&
         os::SameTextInUserLocale(AsText(reader.Bytes(extension.size())), extension);
}

// One past the first zero byte at or after `at`, or nothing when none is left.
std::optional<std::size_t> NextCandidate(std::span<const std::uint8_t> package, std::size_t at) {
  const auto zero = std::find(package.begin() + static_cast<std::ptrdiff_t>(at), package.end(), 0);
  if (zero == package.end()) return std::nullopt;
  return static_cast<std::size_t>(zero - package.begin()) + 1;
}

}  // namespace

std::optional<std::size_t> FindMemberData(std::span<const std::uint8_t> package, std::size_t from,
                                          std::string_view name, std::string_view extension) {
  std::optional<std::size_t> candidate = from;
  // Every candidate lies past the one before it, so the search ends at the package's end.
  while (candidate && *candidate < package.size()) {
    if (IsHeaderAt(package, *candidate, name, extension)) return *candidate + name.size() + extension.size();
    candidate = NextCandidate(package, *candidate);
  }
  return std::nullopt;
}

}  // namespace lod
