// Test helper: reports how the C runtime split its command line and where it was started,
// so the process runner's quoting and working folder can be checked from the outside.
//   stdout: the working folder, then each argument after the program name, one per line,
//           each between '<' and '>'
//   stderr: "error stream"
//   exit code: the number of arguments
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

int main(int argc, char** argv) {
  // The runner must see the bytes as printed, not text-mode CRLFs.
  _setmode(_fileno(stdout), _O_BINARY);
  char folder[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  std::printf("%s\n", folder);
  for (int i = 1; i < argc; ++i) std::printf("<%s>\n", argv[i]);
  std::fputs("error stream", stderr);
  return argc - 1;
}
