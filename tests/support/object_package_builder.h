#pragma once
// Object packages laid out by hand for tests: each member a header and a zlib stream made by
// zlib itself, the members after the first each behind a zero byte, and a trailer of the
// declared sizes k = name length + 8 bytes apart, the last one ending the file. The bytes
// between the size fields are 0xFF, so that a size read from the wrong place shows as -1.

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace testing_support {

inline Bytes ZlibStream(const Bytes& data) {
  uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK) {
    throw std::runtime_error("zlib could not compress the test data");
  }
  packed.resize(packedSize);
  return packed;
}

struct PackageMember {
  std::string header;  // the name and the extension, as they stand in the package
  Bytes stored;        // what follows the header
  std::int32_t declaredSize = 0;
};

// A member whose stored data is the zlib stream of `unpacked`, declared with its length.
inline PackageMember Member(const std::string& header, const Bytes& unpacked) {
  return {header, ZlibStream(unpacked), static_cast<std::int32_t>(unpacked.size())};
}
inline PackageMember Member(const std::string& header, const std::string& unpacked) {
  return Member(header, ToBytes(unpacked));
}

inline void AppendLe32(Bytes& bytes, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// The name is what the first header holds before its first dot.
inline Bytes ObjectPackage(const std::vector<PackageMember>& members) {
  const std::size_t nameLength = members.front().header.find('.');
  Bytes package;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) package.push_back(0);
    package.insert(package.end(), members[i].header.begin(), members[i].header.end());
    package.insert(package.end(), members[i].stored.begin(), members[i].stored.end());
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) package.insert(package.end(), nameLength + 4, 0xFF);
    AppendLe32(package, members[i].declaredSize);
  }
  return package;
}

// The usual package: "<name>.def", "<name>.msk" and "<name>.txt".
inline Bytes ObjectPackage(const std::string& name, const Bytes& def, const Bytes& mask, const std::string& text) {
  return ObjectPackage({Member(name + ".def", def), Member(name + ".msk", mask), Member(name + ".txt", text)});
}

}  // namespace testing_support
