#pragma once
// An object package (".obj"): a sprite definition, a mask and one line of the map editor's
// object list, each a zlib stream behind a header that repeats the object name, with their
// unpacked sizes in a trailer at the end of the file.

#include <string>

#include "support/file_io.h"

namespace lod {

struct TObjectPackage {
  std::string Name;            // every byte before the package's first "."
  support::TByteDynArray Def;  // each member exactly its declared size
  support::TByteDynArray Mask;
  std::string Text;  // byte for byte, line ends included
};

// Reads the package in place, through a stream over the caller's array, which it leaves as it
// was. Raises when the package cannot be unpacked within its own bytes; nothing it reads lies
// outside them.
TObjectPackage UnpackObjectPackage(support::TByteDynArray& package);

}  // namespace lod
