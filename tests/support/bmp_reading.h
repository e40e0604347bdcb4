#pragma once
// A minimal reader of uncompressed 8-bit and 24-bit BMP files, written from the file format
// alone, so that tests can check saved pictures without the code under test.

#include <string>
#include <vector>

#include "file_bytes.h"
#include "picture_bytes.h"

namespace testing_support {

struct BmpPicture {
  int bitsPerPixel = 0;
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // top row first
  std::vector<Rgb> colourTable;
};

// Throws std::runtime_error for anything else.
BmpPicture ReadBmp(const Bytes& file);

}  // namespace testing_support
