/*
 * Keeps one process-wide table from file extension to bitmap factory. Registering, removing and
 * looking up all pass the extension through Key, so "PNG" and "png" reach the same entry. Loading
 * from a file does not consult the table: the caller brings a bitmap of the right class.
 */
#include "rtl/picture_formats.h"

#include <map>

#include "rtl/ascii.h"
#include "rtl/file_stream.h"

namespace rtl {
namespace {

struct PictureFormat {
  std::string description;
  BitmapFactory factory;
};

std::string Key(std::string extension) {
  for (char& c : extension) c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
  return extension;
}

std::map<std::string, PictureFormat>& Formats() {
  // Constructed on the first call, so a registration that runs during static initialisation still
  // finds a live map.
  static std::map<std::string, PictureFormat> formats;
  return formats;
}

// The pointer stays good while other entries come and go, but not after this entry is erased.
const PictureFormat* Find(const std::string& extension) {
  const auto found = Formats().find(Key(extension));
  return found == Formats().end() ? nullptr : &found->second;
}

}  // namespace

void RegisterPictureFormat(const std::string& extension, const std::string& description, BitmapFactory factory) {
  Formats()[Key(extension)] = PictureFormat{description, std::move(factory)};
}

void UnregisterPictureFormat(const std::string& extension) { Formats().erase(Key(extension)); }

std::unique_ptr<TBitmap> CreateBitmapForExtension(const std::string& extension) {
  const PictureFormat* format = Find(extension);
  return format ? format->factory() : nullptr;
}

void LoadBitmapFromFile(TBitmap& bitmap, const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  bitmap.LoadFromStream(stream);
}

}  // namespace rtl
