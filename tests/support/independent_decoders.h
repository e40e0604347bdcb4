#pragma once
// Picture decoders that share no code with the tool: netpbm's bmptopnm and pngtopnm, and
// Pillow, run as separate programs. POSIX only.

#include <string>
#include <vector>

namespace testing_support {

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<int> rgb;  // red, green, blue per pixel, top row first
};

struct Decoder {
  const char* name;
  std::string (*command)(const std::string& path);
  std::string probe;
};

// The interpreter that Debian's python3-pil installs into.
inline constexpr const char* kPillowPython = "/usr/bin/python3";

extern const Decoder kNetpbm;
extern const Decoder kNetpbmPng;
// Any picture Pillow reads, as RGB.
extern const Decoder kPillow;

bool Available(const Decoder& decoder);
// Runs the decoder on the file; an empty result when it could not read it.
Decoded Decode(const Decoder& decoder, const std::string& path);

}  // namespace testing_support
