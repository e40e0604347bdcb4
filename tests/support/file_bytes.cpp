/*
 * Reads and writes whole files under one process-wide lock and makes byte data for tests.
 */
#include "file_bytes.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

std::mutex& OpenTestFileLock() {
  static std::mutex lock;
  return lock;
}

Bytes ReadAll(const std::string& path) {
  // Declared before the stream, so it is destroyed after it: the file is closed before the lock is
  // released.
  const std::lock_guard<std::mutex> held(OpenTestFileLock());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  const std::lock_guard<std::mutex> held(OpenTestFileLock());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Must not take the lock itself, since the mutex is not recursive and the byte overload locks it.
void WriteAll(const std::string& path, const std::string& text) { WriteAll(path, ToBytes(text)); }

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  // Keeps the low 8 bits of each output; the standard fixes mt19937's sequence for a given seed.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
  return bytes;
}

}  // namespace testing_support
