// Test helper: writes through the seam's standard output and error, so the tests can see the
// exact bytes that reach a redirected console.
//   standard_writer OUTPUT_HEX ERROR_HEX [detached|unwritable]
// "detached" first removes both standard handles, as in a process started without any;
// "unwritable" makes standard output a handle that refuses writes.
// Exit code: 0, or 3 when a write disturbed the caller's last error.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "os/os.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argc > 3 ? argv[3] : "";
  if (mode == "detached") {
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
  } else if (mode == "unwritable") {
    // Stays open until the process ends, as a standard handle does.
    SetStdHandle(STD_OUTPUT_HANDLE, CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
  }
  constexpr std::uint32_t kMarker = 1234;
  os::SetLastErrorCode(kMarker);
  os::WriteStandardOutput(FromHex(argv[1]));
  os::WriteStandardError(FromHex(argv[2]));
  return os::LastError() == kMarker ? 0 : 3;
}
