#include "independent_decoders.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace testing_support {

namespace {

// netpbm's reader of one format, through its plain PPM output; the header's magic and maximum
// are dropped by the sed.
std::string NetpbmCommand(const char* reader, const std::string& path) {
  return std::string(reader) + " '" + path + "' 2>/dev/null | ppmtoppm | pnmtoplainpnm | sed '1d;3d'";
}

}  // namespace

const Decoder kNetpbm{"netpbm", [](const std::string& path) { return NetpbmCommand("bmptopnm", path); },
                      "command -v bmptopnm"};

const Decoder kNetpbmPng{"netpbm", [](const std::string& path) { return NetpbmCommand("pngtopnm", path); },
                         "command -v pngtopnm"};

const Decoder kPillow{"Pillow",
                      [](const std::string& path) {
                        return std::string(kPillowPython) +
                               " -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('RGB'); "
                               "print(i.width, i.height, *[c for p in i.getdata() for c in p])\" '" +
                               path + "'";
                      },
                      std::string(kPillowPython) + " -c 'import PIL'"};

bool Available(const Decoder& decoder) { return std::system((decoder.probe + " >/dev/null 2>&1").c_str()) == 0; }

// The decoder prints "width height" and then the pixels' channel values as numbers.
Decoded Decode(const Decoder& decoder, const std::string& path) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(decoder.command(path).c_str(), "r"), &pclose);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, got);
  std::istringstream in(text);
  Decoded decoded;
  in >> decoded.width >> decoded.height;
  for (int v; in >> v;) decoded.rgb.push_back(v);
  return decoded;
}

}  // namespace testing_support
