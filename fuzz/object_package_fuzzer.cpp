// Object packages: unpacked in place, which either fails with a clear exception or gives each
// member exactly its declared size, and leaves the package bytes as they were.

#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "lod/object/object_package.h"
#include "rtl/exception.h"

namespace {

std::int32_t SizeField(const std::vector<std::uint8_t>& package, std::size_t at) {
  std::int32_t value = 0;
  std::memcpy(&value, package.data() + at, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::InputBytes(data, size);
  std::vector<std::uint8_t> package(input.begin(), input.end());
  lod::TObjectPackage object;
  try {
    object = lod::UnpackObjectPackage(package);
  } catch (const rtl::Exception&) {
    FUZZ_CHECK(std::equal(package.begin(), package.end(), input.begin(), input.end()));
    return 0;
  }
  FUZZ_CHECK(std::equal(package.begin(), package.end(), input.begin(), input.end()));
  // The sizes stand name length + 8 bytes apart, the last one ending the package.
  const std::size_t spacing = object.Name.size() + 8;
  FUZZ_CHECK(object.Def.size() == static_cast<std::size_t>(SizeField(package, package.size() - 2 * spacing - 4)));
  FUZZ_CHECK(object.Mask.size() == static_cast<std::size_t>(SizeField(package, package.size() - spacing - 4)));
  const std::int32_t textSize = SizeField(package, package.size() - 4);
  FUZZ_CHECK(object.Text.size() == static_cast<std::size_t>(textSize < 0 ? 0 : textSize));
  return 0;
}
