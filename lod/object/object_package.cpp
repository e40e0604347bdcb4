#include "lod/object/object_package.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "lod/object/member_decompression.h"
#include "lod/object/object_member_search.h"
#include "lod/object/object_package_error.h"
#include "rtl/byte_reader.h"
#include "rtl/checked_size.h"
#include "support/array_stream.h"

namespace lod {

namespace {

using PackageBytes = std::span<const std::uint8_t>;

// The member's extension, or the trailer's size field, follows the name in 4 bytes.
constexpr std::size_t kExtensionLength = 4;
constexpr std::size_t kSizeFieldLength = 4;

std::string ObjectName(PackageBytes package) {
  const auto dot = std::find(package.begin(), package.end(), '.');
  if (dot == package.end())
    rtl::Raise<EObjectPackageError>("The object package holds no \".\" to end its object name.");
  return std::string(package.begin(), dot);
}

// The three size fields stand k = name length + 8 bytes apart; the last one ends the file.
class TrailerCursor {
 public:
  TrailerCursor(PackageBytes package, std::size_t nameLength) : package_(package) {
    const auto spacing = rtl::CheckedAdd(nameLength, kExtensionLength + kSizeFieldLength);
    const auto twoFields = spacing ? rtl::CheckedMul(*spacing, std::size_t{2}) : std::nullopt;
    const auto needed = twoFields ? rtl::CheckedAdd(*twoFields, kSizeFieldLength) : std::nullopt;
    if (!needed || package.size() < *needed) {
      rtl::Raise<EObjectPackageError>("The object package of " + std::to_string(package.size()) +
                                      " bytes is too short for the unpacked sizes at its end.");
    }
    spacing_ = *spacing;
    field_ = package.size() - *needed;
  }

  std::int32_t Size() const {
    rtl::ByteReader reader(package_);
    reader.Skip(field_);
    return reader.I32();
  }
  void Advance() { field_ += spacing_; }

 private:
  PackageBytes package_;
  std::size_t spacing_ = 0;
  std::size_t field_ = 0;
};

// A DEF or mask array cannot take a size below zero.
std::int32_t ArraySize(std::int32_t declared) {
  if (declared < 0) rtl::RaiseRangeError();
  return declared;
}

// Moves the stream to the data of the member whose header is the name and `extension`,
// searching from the previous member's data start.
void SeekMember(PackageBytes package, rtl::TStream& stream, std::size_t& position, const std::string& name,
                const std::string& extension, const std::string& member) {
  const auto data = FindMemberData(package, position, name, extension);
  if (!data) {
    rtl::Raise<EObjectPackageError>("The object package has no " + member +
                                    " member: no header of the object name and \"" + extension +
                                    "\" follows a zero byte.");
  }
  position = *data;
  stream.SeekExactly(static_cast<std::int64_t>(position));
}

}  // namespace

TObjectPackage UnpackObjectPackage(support::TByteDynArray& package) {
  const PackageBytes bytes(package);
  TObjectPackage result;
  result.Name = ObjectName(bytes);
  TrailerCursor sizes(bytes, result.Name.size());

  // The decompressing stream reads ahead, so the stream's place after a member tells nothing:
  // each member is found from the previous one's data start and the stream is put there.
  support::TKwArrayStream stream(package);
  std::size_t position = result.Name.size() + kExtensionLength;
  stream.SeekExactly(static_cast<std::int64_t>(position));
  DecompressMember(stream, ArraySize(sizes.Size()), "DEF", result.Def);

  SeekMember(bytes, stream, position, result.Name, ".msk", "mask");
  sizes.Advance();
  DecompressMember(stream, ArraySize(sizes.Size()), "mask", result.Mask);

  SeekMember(bytes, stream, position, result.Name, ".txt", "text");
  sizes.Advance();
  // A text size below zero gives an empty text.
  DecompressMember(stream, sizes.Size(), "text", result.Text);
  return result;
}

}  // namespace lod
