#pragma once
// The picture formats the program knows beyond BMP: a file extension (without the dot, any
// ASCII letter case) mapped to the bitmap class that loads and saves such files.

#include <functional>
#include <memory>
#include <string>

#include "rtl/bitmap.h"

namespace rtl {

using BitmapFactory = std::function<std::unique_ptr<TBitmap>()>;

// Registering an extension again replaces its entry. The description is kept with it, as the
// platform's registry keeps it; nothing in the tool shows it.
void RegisterPictureFormat(const std::string& extension, const std::string& description, BitmapFactory factory);
void UnregisterPictureFormat(const std::string& extension);

// A new bitmap of the class registered for the extension; none when it has no entry.
std::unique_ptr<TBitmap> CreateBitmapForExtension(const std::string& extension);

// Opens the file for reading with other writers shut out and loads the bitmap from it
// through the bitmap's own loader.
void LoadBitmapFromFile(TBitmap& bitmap, const std::string& fileName);

}  // namespace rtl
